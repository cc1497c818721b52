/*
 * Translates Qt key codes, modifiers and buttons into the numbers the editor logic uses. Letters,
 * digits and function keys are computed by offset, the others go through a switch. Qt names a key
 * by the character it produces, so the shifted and unshifted characters of a punctuation key share
 * one result, paired as on a US keyboard.
 */
#include "editor/ui/VirtualKeyMap.h"

#include "editor/VirtualKeys.h"

namespace vk = editor::vk;

int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Qt numbers the letters in sequence, so Key_C gives 'A' + 2 = 'C', in upper case whether or
    // not Shift is held.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    // The keypad modifier alone tells the two sets of digits apart: Key_5 gives Numpad0 + 5 with
    // it and '5' without it.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? vk::Numpad0 + (qtKey - Qt::Key_0)
                                                : '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::F1 + (qtKey - Qt::Key_F1);
    const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    switch (qtKey) {
    case Qt::Key_Backspace:
        return vk::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and the Shift has to come
    // from ShiftStateFromQt.
    case Qt::Key_Backtab:
        return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Return;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Alt:
        return vk::Menu;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_Space:
        return vk::Space;
    case Qt::Key_PageUp:
        return vk::Prior;
    case Qt::Key_PageDown:
        return vk::Next;
    case Qt::Key_End:
        return vk::End;
    case Qt::Key_Home:
        return vk::Home;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    case Qt::Key_Insert:
        return vk::Insert;
    case Qt::Key_Delete:
        return vk::Delete;
    // Off the keypad an asterisk is Shift+8 on a US keyboard, so the digit key is given.
    case Qt::Key_Asterisk:
        return keypad ? vk::Multiply : '8';
    case Qt::Key_Plus:
        return keypad ? vk::Add : vk::OemPlus;
    case Qt::Key_Equal:
        return vk::OemPlus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return keypad ? vk::Subtract : vk::OemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return keypad ? vk::Decimal : vk::OemPeriod;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return vk::OemComma;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return keypad ? vk::Divide : vk::OemSlash;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return vk::OemSemicolon;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return vk::OemTilde;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return vk::OemOpenBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return vk::OemBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return vk::OemCloseBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return vk::OemQuote;
    default:
        return 0;
    }
}

// The flags are independent bits: Shift with the left button gives ssShift | ssLeft, and nothing
// held gives 0.
unsigned ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    unsigned state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= editor::ssShift;
    if (modifiers & Qt::AltModifier)
        state |= editor::ssAlt;
    if (modifiers & Qt::ControlModifier)
        state |= editor::ssCtrl;
    if (buttons & Qt::LeftButton)
        state |= editor::ssLeft;
    if (buttons & Qt::RightButton)
        state |= editor::ssRight;
    if (buttons & Qt::MiddleButton)
        state |= editor::ssMiddle;
    return state;
}
