#pragma once

class QObject;
class QWidget;

namespace modGlobal {

// Selects the whole text of a text control (selection start 0, length the text's length):
// line edits, spin and date boxes, editable combo boxes, plain and rich text edits. Any other
// control, or none, is left alone; nothing fails.
void SelectAllText(QObject* ctl) noexcept;

// Wiring for windows: the control's text is selected whenever it receives the focus (after the
// focusing click has been handled, so the click does not undo the selection, or at the first key
// typed before that: every key typed after the focus goes in, the first replacing the text).
void SelectAllTextOnFocus(QWidget* ctl);

} // namespace modGlobal
