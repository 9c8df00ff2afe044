// The colour-matching files of the command templates: each row of both rule sets picks its file
// by family, object, mode and media, the normalised modes of the second set, and the special
// command that writes nothing on a monochrome model and the driver folder and file otherwise.
#include <gtest/gtest.h>

#include <string>

#include "../../common/model/image_context_fixture.h"
#include "commands/color_matching_files.h"
#include "context/model_record.h"
#include "items/item_ids.h"

namespace zema {
namespace {

TEST(ColorMatchingFiles, EachRuleRowPicksItsFile) {
  using O = CmObject;
  const struct {
    int rule;
    CmChoice choice;  // family, object, per object, mode, per-object mode, plain media
    std::string file;
  } cases[] = {
      {101, {130, O::kText, false, 1, 0, true}, "ZC130P1.ICM"},
      {101, {131, O::kImage, true, 2, 1, false}, "ZC131S0.ICM"},  // the per-object setting is not asked
      {101, {137, O::kImage, false, 5, 0, true}, "ZC137P0.ICM"},  // a picture's other mode is 2
      {101, {137, O::kText, false, 128, 0, false}, "ZC137S1.ICM"},
      {101, {139, O::kText, false, 0, 0, true}, ""},
      {101, {141, O::kLine, true, 1, 131, true}, ""},  // per object: its own setting
      {101, {143, O::kText, false, 130, 0, true}, "ZC143I.ICM"},
      {101, {160, O::kText, false, 37, 0, true}, "ZC160H.ICM"},
      {101, {179, O::kLine, false, 0, 0, true}, ""},
      {101, {200, O::kText, false, 1, 0, true}, "ZCCOMP1.ICM"},
      {101, {200, O::kImage, false, 1, 0, false}, "ZCCOMS0.ICM"},
      {101, {200, O::kText, false, 131, 0, true}, ""},
      {102, {143, O::kText, false, 2, 0, true}, "ZC143I.ICM"},
      {102, {147, O::kText, false, 32, 0, true}, "ZC147G.ICM"},
      {102, {149, O::kText, false, 36, 0, true}, "ZC149D.ICM"},
      {102, {160, O::kText, false, 36, 0, true}, "ZC160G.ICM"},
      {102, {172, O::kText, false, 37, 0, true}, "ZC172H.ICM"},
      {102, {181, O::kLine, false, 99, 0, true}, "ZC181.DAT"},
      {102, {200, O::kText, false, 6, 0, true}, "ZCCOMT.ICM"},
      {102, {200, O::kText, false, 0, 0, true}, ""},
      {102, {200, O::kText, false, 129, 0, true}, "ZCCOMI.ICM"},  // 129 is a picture's class
      {102, {200, O::kLine, false, 128, 0, true}, "ZCCOMD.ICM"},  // line art's 1
      {102, {200, O::kText, false, 130, 0, true}, "ZCCOMT.ICM"},  // text's 6
      {102, {200, O::kText, false, 131, 0, true}, ""},
      {102, {200, O::kImage, true, 0, 6, true}, "ZCCOMT.ICM"},
      {102, {200, O::kImage, true, 6, 205, true}, ""},  // a user profile has no file of the table
  };
  for (const auto& c : cases)
    EXPECT_EQ(CmFileName(c.rule, c.choice), c.file) << c.rule << " family " << c.choice.family << " mode "
                                                    << c.choice.mode << "/" << c.choice.per_object_mode;
}

TEST(ColorMatchingFiles, SecondKeysNameTheObject) {
  EXPECT_EQ(CmObjectOfKey(0), CmObject::kText);
  EXPECT_EQ(CmObjectOfKey(1), CmObject::kLine);
  EXPECT_EQ(CmObjectOfKey(2), CmObject::kLine);
  EXPECT_EQ(CmObjectOfKey(3), CmObject::kImage);
  EXPECT_EQ(CmObjectOfKey(9), CmObject::kImage);
}

class ColorMatchingCommand : public testing::ImageContextTest {
 protected:
  std::string Run(int rule_set) {
    CmdTextSink counter;
    CmdColorMatchingFile(context_, rule_set, Node(item::zdmIniFileName), counter);
    std::string text(static_cast<size_t>(counter.position()), '\0');
    CmdTextSink filler(text.data(), counter.position());
    CmdColorMatchingFile(context_, rule_set, Node(item::zdmIniFileName), filler);
    EXPECT_EQ(filler.position(), counter.position());
    return text;
  }
};

TEST_F(ColorMatchingCommand, AMonochromeModelGetsNoFileAColourOneItsFolderAndFile) {
  UseText(R"(*OpenUI *ZPD_IniFileName: String
*StringValue: 15 ASCII
*OptionCommand: { "C=" ";" }
*CloseUI: *ZPD_IniFileName
)");
  Set(item::zdmColorMatchingMode, 6);
  Set(item::zdmAdjustMode, 0);
  Set(item::zdmMachineTypeColor, 0);
  EXPECT_EQ(Run(102), "");
  Set(item::zdmMachineTypeColor, 1);
  CmChoice choice{ModelGetContextRecord(context_).model_code, CmObject::kText, false, 6, 0, false};
  const std::string text = Run(102);
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(0, 2), "C=");
  EXPECT_EQ(text.substr(text.size() - 1 - CmFileName(102, choice).size()), CmFileName(102, choice) + ";");
}

}  // namespace
}  // namespace zema
