// The tables the JSON and HTML writers walk: a new column or table must keep
// each row's first field the name of the row, its member names distinct
// (JSON drops nothing, the page's ids stay unique), and every totals field
// under a column of its own.
#include "analyser/run/section_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace tlvx {
namespace {

TEST(SectionRows, EveryTableNamesItsRowsFirstAndKeepsItsNamesApart) {
  std::set<std::string_view> keys;
  for (const SectionTable& table : kSectionTables) {
    SCOPED_TRACE(table.key);
    EXPECT_TRUE(keys.insert(table.key).second);
    ASSERT_FALSE(table.fields.empty());
    EXPECT_EQ(table.fields.front().form, FieldForm::kText);
    for (std::span<const RowField> fields : {table.fields, table.totals}) {
      std::set<std::string_view> names;
      for (const RowField& f : fields) EXPECT_TRUE(names.insert(f.name).second) << f.name;
    }
    for (const RowField& f : table.fields) EXPECT_FALSE(f.head.empty()) << f.name;
    EXPECT_LT(table.totals.size(), table.fields.size());
  }
  EXPECT_EQ(&TableOf(Section::kDays), &kSectionTables.back());
}

}  // namespace
}  // namespace tlvx
