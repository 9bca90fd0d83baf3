// The field editor keeps its own copy of the field and draws it whole after
// every key: the fields are short and the terminal layer sends only the
// cells that changed.  The cursor shape tells the mode, as on the PC: a tall
// cursor when the editor is entered means the user was inserting, so the
// editor starts in insert mode; otherwise it overwrites.  Whatever shape was
// there comes back when the editing ends.
#include "analyser/screens/field_editor.h"

#include <cstdint>
#include <vector>

#include "common/keys.h"
#include "common/terminal.h"

namespace tlvx {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int UpperKey(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

bool NumericCharacter(int key) {
  return (key >= '0' && key <= '9') || key == '-' || key == '+' || key == '.' || key == 'E' ||
         key == 'e';
}

// Positions up to the last non-blank character.
int FilledLength(const std::string& field) {
  size_t end = field.size();
  while (end > 0 && field[end - 1] == ' ') --end;
  return static_cast<int>(end);
}

void DrawField(const std::string& field, int attribute, int row, int column) {
  std::vector<ScreenCell> cells(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    cells[i].ch = static_cast<uint8_t>(field[i]);
    cells[i].attr = static_cast<uint8_t>(attribute);
  }
  PutCells(row, column, cells.data(), static_cast<int>(cells.size()));
}

void DeleteAt(std::string& field, int position) {
  field.erase(static_cast<size_t>(position), 1);
  field += ' ';
}

CursorShape ModeShape(bool insert) {
  return insert ? CursorShape::kHalfBlock : CursorShape::kUnderline;
}

}  // namespace

void EditField(std::string& text, int& length, int& endKey, bool numericOnly, bool capitalise,
               int finalColour, int editColour, int row, int column) {
  std::string field = text;
  if (capitalise) {
    for (char& c : field) c = Upper(c);
  }
  const std::string passedIn = field;
  const int width = static_cast<int>(field.size());

  const CursorShape savedShape = CurrentCursorShape();
  bool insert = savedShape != CursorShape::kUnderline;
  SetCursorShape(ModeShape(insert));
  ShowCursor(true);

  int position = 0;
  bool editing = true;
  while (editing) {
    DrawField(field, editColour, row, column);
    MoveCursor(row, column + position);
    const int key = WaitForKey();
    if (width == 0) {
      // Nothing to edit: any key ends the call.
      endKey = key;
      break;
    }
    const int last = width - 1;
    if (key >= 32 && key <= 255) {
      if (numericOnly && !NumericCharacter(key)) continue;
      if (insert) {
        field.insert(static_cast<size_t>(position), 1, ' ');
        field.pop_back();
      }
      const char typed = static_cast<char>(key);
      field[static_cast<size_t>(position)] = capitalise ? Upper(typed) : typed;
      if (position == last) {
        endKey = key;
        editing = false;
      } else {
        ++position;
      }
      continue;
    }
    switch (key) {
      case kKeyBackspace:
        if (position == 0) {
          endKey = key;
          editing = false;
        } else {
          --position;
          DeleteAt(field, position);
        }
        break;
      case kKeyLeft:
        if (position == 0) {
          endKey = key;
          editing = false;
        } else {
          --position;
        }
        break;
      case kKeyRight:
        if (position == last) {
          endKey = key;
          editing = false;
        } else {
          ++position;
        }
        break;
      case kKeyDel:
        DeleteAt(field, position);
        break;
      case kKeyHome:
        position = 0;
        break;
      case kKeyEnd: {
        const int filled = FilledLength(field);
        position = filled < last ? filled : last;
        break;
      }
      case kKeyAltC:
        field.assign(field.size(), ' ');
        position = 0;
        break;
      case kKeyAltR:
        field = passedIn;
        break;
      case kKeyIns:
        insert = !insert;
        SetCursorShape(ModeShape(insert));
        break;
      case 0:
        break;
      default:
        // Every other control character and extended key ends the editing.
        endKey = key;
        editing = false;
        break;
    }
  }

  length = FilledLength(field);
  text = field;
  DrawField(field, finalColour, row, column);
  SetCursorShape(savedShape);
}

void AskYesNo(char& answer, std::string_view prompt, int& endKey, int promptColour,
              int answerColour, int row, int column) {
  const uint8_t savedAttribute = CurrentAttribute();
  const CursorShape savedShape = CurrentCursorShape();

  MoveCursor(row, column);
  SetAttribute(static_cast<uint8_t>(promptColour));
  PutText(prompt);
  const int answerRow = CursorRow();
  const int answerColumn = CursorColumn();
  ScreenCell cell;
  cell.ch = static_cast<uint8_t>(answer);
  cell.attr = static_cast<uint8_t>(answerColour);
  PutCells(answerRow, answerColumn, &cell, 1);
  SetCursorShape(CursorShape::kUnderline);
  ShowCursor(true);

  const int key = UpperKey(WaitForKey());
  if (key == 'Y' || key == 'N') answer = static_cast<char>(key);
  endKey = key;

  cell.ch = static_cast<uint8_t>(answer);
  cell.attr = static_cast<uint8_t>(promptColour);
  PutCells(answerRow, answerColumn, &cell, 1);
  SetCursorShape(savedShape);
  SetAttribute(savedAttribute);
}

}  // namespace tlvx
