// Screen input for the small dialogues: a one-line field editor with insert
// and overwrite modes, and a one-key yes/no prompt.  Both draw through the
// terminal layer and read its key codes (a character code, or minus the
// scan code of an extended key).  Colours are PC attribute bytes
// (112 = black on light grey, 7 = light grey on black).
#pragma once

#include <string>
#include <string_view>

namespace tlvx {

/// Edits `text` in place on row `row` from column `column`; its length is
/// the field's width.  Returns when a key ends the editing: `endKey` is
/// that key's code, `length` the number of positions up to the last
/// non-blank character.  With `numericOnly` only digits, "-", "+", ".", "E"
/// and "e" are typed; with `capitalise` a..z become A..Z.  The field is drawn
/// in `editColour` while editing and in `finalColour` afterwards.
void EditField(std::string& text, int& length, int& endKey, bool numericOnly, bool capitalise,
               int finalColour, int editColour, int row, int column);

/// Writes `prompt` at `row`, `column` in `promptColour` and the answer ("Y"
/// or "N") right after it in `answerColour`, then reads one key: "Y" or "N"
/// (either case) becomes the answer.  `endKey` is the key's code, letters
/// made upper case.
void AskYesNo(char& answer, std::string_view prompt, int& endKey, int promptColour,
              int answerColour, int row, int column);

}  // namespace tlvx
