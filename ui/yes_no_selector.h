// The yes/no selector. The question on screen already carries its answers as "[y]es / [n]o"; the
// selector only paints a highlight over one of them and reads the answer.
#pragma once

#include <string_view>

namespace quon {

// Answers of the selector.
enum YesNoAnswer : int { kAnswerYes = 1, kAnswerNo = 2, kAnswerEscape = 3 };

// The first answer starts at (row, column), the second `spacing` cells to its right. The answer
// area is painted with the normal flags, the 5-cell highlight with the highlight flags (flags and
// colour as FillAttributes takes them). Enter takes the highlighted answer, Left and Right toggle
// it, y Y ﾝ answer yes and n N ﾐ no at once, Esc answers kAnswerEscape.
int ChooseYesNo(int column, int row, int spacing, int normal_flags, int highlight_flags,
                int colour);

// Writes the question centred on `row`, underlines the row in cyan and asks over the answers, the
// first of which lies `offset` cells from the question's start.
int AskYesNo(int row, int offset, std::string_view question);

}  // namespace quon
