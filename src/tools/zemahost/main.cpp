// zemahost: the print subsystem in miniature. It makes a machine and acts on it as the
// spooler, GDI or an application would.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "winsim/machine.h"

namespace {

// The list of commands: asked for (--help) on standard output, else on standard error as the
// answer to arguments that do not read.
int Usage(bool asked = false) {
  // The list goes to standard output when asked for, so it can be piped or paged, and to standard
  // error otherwise, so a script reading a command's output does not take it for a result. The
  // text is itself the format string, so a per cent sign added to it must be doubled.
  std::fprintf(asked ? stdout : stderr,
               "usage: zemahost [--root DIR] COMMAND [ARGUMENTS...]\n"
               "       zemahost --help\n"
               "  machine init [--themes] [--terminal-server]\n"
               "                                make a machine (drives, registry, spooler) under the root\n"
               "  machine show                  print the machine's profile\n"
               "  machine user NAME [--admin|--no-admin]\n"
               "                                log another user of the machine on; later commands run as NAME\n"
               "  machine print-server SERVER ROOT\n"
               "                                let the machine under ROOT play print server SERVER and switch\n"
               "                                the print-server configuration service on\n"
               "  driver copy                   copy the driver package into the driver folder\n"
               "  driver install [NAME [DATA]]  copy the driver package and register the driver NAME with the\n"
               "                                model data file DATA (ZEMH3210.ZCD when not given)\n"
               "  model load DATAFILE           read a model as the driver does, writing its cache\n"
               "  printer add NAME [DRIVER]     add a local printer, or \\\\SERVER\\NAME for a connection\n"
               "  printer rename OLD NEW        rename a printer as the printer folder does; its settings follow\n"
               "  printer list                  list the printers\n"
               "  printer data NAME             dump the printer's data with types\n"
               "  print PRINTER --test-page [--devmode FILE] [--raster] [--device-fonts] [--pages N] [-o FILE]\n"
               "        [--png FILE] [--script FILE]\n"
               "                                print test pages through the printer's device context with the\n"
               "                                user's printing preferences (else the printer's settings) or the\n"
               "                                devmode in FILE (--device-fonts: the printer's\n"
               "                                own fonts on, text by font name); -o copies\n"
               "                                the job stream out, --png saves a raster job's first page;\n"
               "                                --script answers the dialogs the job opens (billing code, login)\n"
               "                                with the actions of a settings script, \"ok\" or \"cancel\"\n"
               "                                closing the dialog in front\n"
               "  api PRINTER caps [NUMBER...]  the printer's settings-API level and capabilities by name (none: all;\n"
               "                                0: status bits; 0x80000001: the bulk record)\n"
               "  api PRINTER resolve FILE      resolve the \"@PJL SET\" lines of FILE on the printer's settings and\n"
               "                                print the commands the model's rules changed\n"
               "  api PRINTER devmode [--ex FILE]\n"
               "                                the driver devmode the settings API exports, rebuilt from the\n"
               "                                printer's stored settings (or with the devmode in FILE applied)\n"
               "  api PRINTER status get NUMBER [FILE]\n"
               "  api PRINTER status set NUMBER FILE [NUMBER FILE]... [--devmode OUT]\n"
               "                                one status record of the settings API printed (the get's input\n"
               "                                fields, such as a path or a tray, from the bytes of FILE), or\n"
               "                                records set from the bytes of each FILE on one handle with the\n"
               "                                status numbers each set changed; --devmode saves the devmode\n"
               "                                the API then exports to OUT for print --devmode; a refusal is\n"
               "                                printed with the last error\n"
               "  settings PRINTER [--application] [--save FILE] [--export FILE] [--script FILE] [--png DIR]\n"
               "  settings PRINTER --device [--script FILE] [--png DIR]\n"
               "                                open Printing Preferences (or, with --device, the device sheet)\n"
               "                                headless, run a script of actions, print the resulting devmode,\n"
               "                                save a picture of each page and of each sub-dialog the script\n"
               "                                closes with \"dialog ok|cancel\"; OK stores the preferences for\n"
               "                                the user's next prints; --application opens an application's\n"
               "                                document sheet instead, which stores nothing; --save writes the\n"
               "                                confirmed devmode to FILE for print --devmode;\n"
               "                                --export first saves the settings to FILE (a Windows path) with\n"
               "                                the settings-file dialog, which writes their batch-install package\n"
               "  caps PRINTER [CODE...]        what DeviceCapabilities answers an application for each DC_ code\n"
               "                                (name or number; all when none): counts, names, sizes, values\n"
               "  jobcode PRINTER list | set FIELD VALUE | delete FIELD\n"
               "                                the printer's fields in the job-code library of the driver folder\n"
               "                                (FIELD by name or number; a secret is listed as set or not set)\n"
               "  install-ini PRINTER [KEY [VALUE]]\n"
               "                                the printer's section of the system install INI (ZEMA.ini), read\n"
               "                                when the printer is added: list it, set a key, or delete it\n"
               "  device PRINTER [show | set KEY VALUE | offline | online]\n"
               "                                the simulated printer behind the queue, which the driver asks for\n"
               "                                its trays, options, memory and versions (an empty VALUE removes KEY)\n"
               "The root is --root, else WINSIM_ROOT.\n");
  // Exit status 2 stands for words that do not read, as in Refuse and in the usage errors of the
  // commands; status 1 is left for a command that read well but could not do its work.
  return asked ? 0 : 2;
}

// A command line that does not read: one line that names the word that is wrong or missing, and
// where the list of commands is, rather than the whole list with the mistake left to find.
int Refuse(const std::string& why) {
  // The reason often quotes words from the command line, so it is passed as an argument and never
  // as the format: a per cent sign typed by the user is printed as it is.
  std::fprintf(stderr, "zemahost: %s\n(zemahost --help lists the commands)\n", why.c_str());
  return 2;
}

// The commands: a group that takes a verb (`printer list`) names its verbs with the most words each
// takes after it; the others (`settings PRINTER ...`) take a printer and check their own words.
struct Verb {
  const char* name;
  // Options count as words too: "machine user" has 2 for NAME and --admin or --no-admin. It is an
  // upper limit only. Too few words pass here and are left to the command, as MachineUser answers
  // a missing NAME with its own usage line. A command that gains an option needs a higher number
  // here, or CommandProblem turns the option away.
  size_t most_words;
};
struct Group {
  const char* name;
  // The empty list also lifts the limit on the number of words. "api" has one although it takes
  // verbs, because its verb follows the printer; CommandProblem checks that one separately.
  std::vector<Verb> verbs;  // empty: the group takes a printer name first
};
const std::vector<Group>& Groups() {
  // Built on the first call and kept until the program ends, so the references and iterators
  // CommandProblem takes into it stay valid. The order here is the order in which the messages
  // list the names. An entry only gets a command past CommandProblem; main needs a matching line
  // of its own to run it.
  static const std::vector<Group> groups = {
      {"machine", {{"init", 2}, {"show", 0}, {"user", 2}, {"print-server", 2}}},
      {"driver", {{"copy", 0}, {"install", 2}}},
      {"model", {{"load", 1}}},
      {"printer", {{"add", 2}, {"rename", 2}, {"list", 0}, {"data", 1}}},
      {"print", {}},
      {"api", {}},
      {"settings", {}},
      {"caps", {}},
      {"jobcode", {}},
      {"install-ini", {}},
      {"device", {}},
  };
  return groups;
}

// Joins words for a message: "copy", "install" gives "copy or install", and four verbs give "init,
// show, user or print-server". The first position is tested before the last, so a single word such
// as "load" comes out alone, with no "or" before it. An empty list gives an empty text.
std::string Listed(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return text;
}

// What is wrong with the command's words, before anything acts; empty when they name a command.
std::string CommandProblem(const std::vector<std::string>& args) {
  const auto& groups = Groups();
  // Reads args[0] unchecked, so the caller must pass at least one word; main answers an empty
  // command line before it calls this.
  const auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return args[0] == g.name; });
  if (group == groups.end()) {
    std::vector<std::string> names;
    for (const Group& g : groups) names.push_back(g.name);
    return "no command \"" + args[0] + "\" (the commands: " + Listed(names) + ")";
  }
  if (group->verbs.empty()) {
    // Only the presence of the name is checked, not whether such a printer exists. Together with
    // the verb check further down, this guarantees that a command that passes has at least two
    // words, and main reads args[1] on the strength of it.
    if (args.size() < 2) return args[0] + " needs a printer name";
    // The verb of "api" is the third word, as in "api PRINTER caps", so the table's verb check,
    // which looks at the second, cannot serve it.
    if (args[0] == "api") {
      static const std::vector<std::string> kApiVerbs = {"caps", "resolve", "devmode", "status"};
      if (args.size() < 3) return "api " + args[1] + " needs a verb: " + Listed(kApiVerbs);
      if (std::find(kApiVerbs.begin(), kApiVerbs.end(), args[2]) == kApiVerbs.end())
        return "api has no verb \"" + args[2] + "\" (" + Listed(kApiVerbs) + ")";
    }
    return {};
  }
  std::vector<std::string> names;
  for (const Verb& v : group->verbs) names.push_back(v.name);
  // This must come before the lookup, which reads args[1], and before the count below, where the
  // subtraction is unsigned and would wrap round to a huge number for fewer than two words.
  if (args.size() < 2) return args[0] + " needs a verb: " + Listed(names);
  const auto verb =
      std::find_if(group->verbs.begin(), group->verbs.end(), [&](const Verb& v) { return args[1] == v.name; });
  if (verb == group->verbs.end()) return args[0] + " has no verb \"" + args[1] + "\" (" + Listed(names) + ")";
  // The first two words are the group and the verb. For "printer data A B" the size is 4, so 2
  // further words stand against a limit of 1, and args[2 + 1], "B", is named as the one too many.
  // That index is always within the list, because this branch needs more than 2 + most_words
  // words.
  if (args.size() - 2 > verb->most_words)
    return args[0] + " " + args[1] + " takes " +
           (verb->most_words == 0 ? std::string("no further words")
                                  : "at most " + std::to_string(verb->most_words) + " further word" +
                                        (verb->most_words == 1 ? "" : "s")) +
           ": \"" + args[2 + verb->most_words] + "\" is one too many";
  return {};
}

}  // namespace

// The order of the checks decides which mistake is reported: first the words, then a missing root,
// then a root without a machine, then a bad profile. Only after these is the machine root set and
// a command run, with its result as the exit status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::filesystem::path root;
  // The option is read only as the very first word. In "printer list --root DIR" it counts as a
  // further word of the command and is refused. When it is given, WINSIM_ROOT is not looked at.
  if (!args.empty() && args[0] == "--root") {
    if (args.size() < 2) return Refuse("--root needs the folder of a machine");
    root = std::filesystem::absolute(args[1]);
    // With the option and its folder removed, args[0] is the command whichever way the root was
    // given.
    args.erase(args.begin(), args.begin() + 2);
  } else if (const char* env = std::getenv("WINSIM_ROOT")) {
    root = env;
  }
  // Help comes before the checks of command and root, so it works with no machine named;
  // CommandProblem would refuse "--help" as an unknown command.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return Usage(true);
  if (args.empty()) return Usage();
  if (const std::string problem = CommandProblem(args); !problem.empty()) return Refuse(problem);
  // An empty WINSIM_ROOT ends here just as an unset one does.
  if (root.empty()) return Refuse("no machine named: give --root DIR, or set WINSIM_ROOT");
  // For the groups that take a printer first, verb holds the printer's name. Every test of verb
  // below is therefore paired with its group, so that a printer called "show" selects nothing.
  const std::string group = args[0], verb = args[1];
  // What follows group and verb: "machine user NAME --admin" leaves NAME and --admin. The
  // printer-first commands are given everything after the group instead, so their args[0] is the
  // printer: "jobcode P set 2 X" hands over P, set, 2, X.
  zemahost::Args rest(args.begin() + 2, args.end());
  const bool print = group == "print";
  // Must stay ahead of the two checks below: init is what creates machine.ini, and on an existing
  // machine it writes the profile anew, so it has to be reachable when that profile would not
  // pass. It takes the root as an argument because the shared one is not set yet, and sets it
  // itself.
  if (group == "machine" && verb == "init") return zemahost::MachineInit(root, rest);
  if (!std::filesystem::exists(root / "machine.ini")) {
    std::fprintf(stderr, "zemahost: no machine under %s (run machine init first)\n", root.c_str());
    return 1;
  }
  // A profile with a value Windows could not have would make every later answer wrong in a way
  // nobody asked for: say what is wrong and stop.
  if (auto problems = winsim::MachineProfileProblems(root / "machine.ini"); !problems.empty()) {
    // All the problems are printed before stopping, so they can be put right in one go.
    for (const auto& problem : problems)
      std::fprintf(stderr, "zemahost: %s: %s\n", (root / "machine.ini").c_str(), problem.c_str());
    return 1;
  }
  // The commands below are not handed the root; MachineUser, for one, asks winsim::MachineRoot()
  // for it. This call has to come before any of them.
  winsim::SetMachineRoot(root);
  if (group == "machine" && verb == "show") return zemahost::MachineShow();
  if (group == "machine" && verb == "user") return zemahost::MachineUser(rest);
  if (group == "machine" && verb == "print-server") return zemahost::MachinePrintServer(rest);
  if (group == "driver" && verb == "copy") return zemahost::DriverCopy();
  if (group == "driver" && verb == "install") return zemahost::DriverInstall(rest);
  if (group == "model" && verb == "load") return zemahost::ModelLoad(rest);
  if (group == "printer" && verb == "add") return zemahost::PrinterAdd(rest);
  if (group == "printer" && verb == "rename") return zemahost::PrinterRename(rest);
  if (group == "printer" && verb == "list") return zemahost::PrinterList();
  if (group == "printer" && verb == "data") return zemahost::PrinterData(rest);
  if (print) return zemahost::PrintDocument(zemahost::Args(args.begin() + 1, args.end()));
  // These three api verbs must be tested before the plain "api" line at the end, which takes
  // whatever is left. The verb stays in the words passed on, after the printer.
  if (group == "api" && args.size() > 2 && args[2] == "resolve")
    return zemahost::ApiResolve(zemahost::Args(args.begin() + 1, args.end()));
  if (group == "api" && args.size() > 2 && args[2] == "status")
    return zemahost::ApiStatus(zemahost::Args(args.begin() + 1, args.end()));
  if (group == "api" && args.size() > 2 && args[2] == "devmode")
    return zemahost::ApiDevmode(zemahost::Args(args.begin() + 1, args.end()));
  if (group == "settings") return zemahost::SettingsSheet(zemahost::Args(args.begin() + 1, args.end()));
  if (group == "caps") return zemahost::DeviceCaps(zemahost::Args(args.begin() + 1, args.end()));
  if (group == "device") return zemahost::Device(zemahost::Args(args.begin() + 1, args.end()));
  if (group == "jobcode") return zemahost::JobCode(zemahost::Args(args.begin() + 1, args.end()));
  if (group == "install-ini") return zemahost::InstallIni(zemahost::Args(args.begin() + 1, args.end()));
  // After CommandProblem only "caps" can still arrive here. A verb added to kApiVerbs without a
  // line above would run as caps.
  if (group == "api") return zemahost::ApiCaps(zemahost::Args(args.begin() + 1, args.end()));
  // Reached only by a name that is in Groups() but has no line above; each present entry has one.
  return Usage();
}
