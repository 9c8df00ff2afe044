/*
 * Holds the built-in model record and hands it out by reference, directly or as the fallback of a
 * context lookup, so a caller has no null to test for.
 */
#include "context/model_record.h"

#include "context/driver_context.h"

namespace zema {
namespace {

constinit const ModelListEntry builtin_models[] = {
    {u"ORVEN pelora TK H3210 ZEMA", 0, 0},
    {u"ORVEN pelora TK H4810 ZEMA", 0, 0},
};
// The count is written by hand and must equal the number of rows in builtin_models.
constinit const ModelList builtin_model_list = {2, builtin_models};

}  // namespace

// Writable like the other template tables, and never changed.
constinit ModelRecord tables::builtin_record = {
    0x401, 0x400, u"zemacfg.ini", u"zemaspl.dll", 0x7f03, 999, 1, 4, 90, 600, 0,
    1, 9, 0, 0, 100, 1, 7, 600, 1, 1, 600, 3, 0,
    u"A4", 1, 1, 1, 1,
    1, 1000, 1, 999,
    0x76697270, 0, 335, 65, 0,
    600, 600, 0, 0, 0, 9, 0, 16, 32,
    u"02.00", u"02.00", u"JP", u"", u"zemacfg2.ini", u"orvaux.dll", u"zemaexc.DLL", nullptr,
    u"TK321d64.dll", u"", u"9.01", 335,
    9920, 43200, 12140, 708660,
    u"QVINST.INI", &builtin_model_list, 1, 1, 3, 3,
};

const ModelRecord& ModelGetBuiltinRecord() { return tables::builtin_record; }

// A context's own record is returned in place, not copied, so the reference is good only as long
// as that record.
const ModelRecord& ModelGetContextRecord(const DriverContext* context) {
  return context != nullptr && context->record != nullptr ? *context->record : tables::builtin_record;
}

}  // namespace zema
