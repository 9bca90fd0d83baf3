// The wide layout of a report section: the classic section's columns, each
// grown by as many positions as the widest value of the run needs, so that
// nodes and file names stand whole and no figure takes the "%" form.  A
// section measures its rows into a WideColumns first, then writes its
// heading lines widened to match and lays out its rows from the grown
// columns.  With nothing grown every line is the classic one.
//
// A section of its own (one the classic layout does not have) describes
// its columns the same way: the classic last column of each field and the
// heading position its extra width goes in before.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/run/report_texts.h"
#include "common/number_format.h"
#include "common/text_sink.h"

namespace tlvx {

/// One column: where its field ends in the classic rows (1-based) and the
/// heading position before which its extra width is inserted.
struct WideColumn {
  int classicEnd = 0;
  int insertAt = 0;
  int extra = 0;
};

using WideColumns = std::vector<WideColumn>;

/// True when this run's report has the wide layout.
bool WideLayout();

/// Grows column `k` to hold `width` characters where the classic field has
/// `classicWidth`.
void FitText(WideColumns& columns, size_t k, size_t width, size_t classicWidth);
/// Grows column `k` so that `value` fits `mask` widened by its extra.
template <typename T>
void FitFigure(WideColumns& columns, size_t k, const NumberMask& mask, T value) {
  const int extra = ExtraPositions(mask, value);
  if (extra > columns[k].extra) columns[k].extra = extra;
}
/// The least and the greatest value of a figure column.  A figure needs
/// more positions the greater its magnitude (and one more for a sign), so
/// the two of them need the most positions any of the column's values need.
template <typename T>
struct FigureRange {
  T least = 0;
  T most = 0;
  void Take(T value) {
    least = std::min(least, value);
    most = std::max(most, value);
  }
  /// Grows column `k` so that every value taken fits `mask`.
  void Fit(WideColumns& columns, size_t k, const NumberMask& mask) const {
    FitFigure(columns, k, mask, least);
    FitFigure(columns, k, mask, most);
  }
};
/// The extra positions of all columns together.
int TotalExtra(const WideColumns& columns);
/// The last column (1-based) of field `k` in the wide rows.
int WideEnd(const WideColumns& columns, size_t k);
/// A classic position (1-based) moved as the columns before it grew.
int WidePosition(const WideColumns& columns, int classicPosition);

/// The characters a mask writes.
int MaskWidth(const NumberMask& mask);
/// Writes `value` through `mask` widened by the extra of column `k`,
/// tabulated so that it ends in the column's last position.
template <typename T>
void WriteFigure(TextSink& sink, const WideColumns& columns, size_t k, const NumberMask& mask,
                 T value) {
  const NumberMask wide = Widened(mask, columns[k].extra);
  TabTo(sink, WideEnd(columns, k) - MaskWidth(wide) + 1);
  WriteMasked(sink, wide, value);
}
/// `text` blank-filled to `width` (never cut).
std::string Padded(std::string_view text, size_t width);
/// The length of `text` without its trailing blanks.
size_t TrimmedLength(std::string_view text);

/// A heading line of columns widened: rule lines (no letter or digit)
/// repeat the byte before each insertion point, text lines get blanks at
/// the first edge character from there on.
std::string WidenColumnLine(std::string_view line, const WideColumns& columns);
/// A title line, rule or closing line that spans the whole box, `extra`
/// wider: half the extra after its first byte, the rest before its last
/// (trailing blanks stay after the box).
std::string WidenSpanningLine(std::string_view line, int extra);
/// The line between a title box and the columns under it: widened as a
/// spanning line, with the joints of the columns (those at the joints of
/// `columnRule`, a rule line of the columns) moved with the columns.
std::string WidenJoiningLine(std::string_view line, std::string_view columnRule,
                             const WideColumns& columns);

/// Writes the six heading lines of a section from its `first` (two title
/// lines, the joining line, three column lines) widened for `columns`.
void WriteWideHeading(TextSink& sink, ReportLine first, const WideColumns& columns);
/// Writes `line`, a line that spans the box, `extra` wider.
void WriteSpanningLine(TextSink& sink, ReportLine line, int extra);

/// The lines of a box that only the wide layout has (its texts are fixed,
/// not the language file's).
struct WideBox {
  std::string top, title, joining, head1, head2, headEnd, rule, bottom;
};
/// The box's lines in plain ASCII unless the report has box characters.
void FitBoxToReport(WideBox& box);
/// An empty line, then the box's six heading lines widened for `columns`.
void WriteWideBoxHeading(TextSink& sink, const WideBox& box, const WideColumns& columns, int extra);
/// The row that says there is nothing to list, centred, and the bottom line.
void WriteNoRecordsRow(TextSink& sink, const WideBox& box, int extra);

}  // namespace tlvx
