// A message as the Linux terminal shows it, and the Linux launcher's message
// box with it: valid UTF-8 that cannot steer the terminal.
#pragma once

#include <string>
#include <string_view>

#include "text/message.h"

namespace varnel {

// The texts from Windows-1251 (0x98 as U+FFFD); the paths as UTF-8, each
// sequence that is not valid UTF-8 as one U+FFFD. Then CR LF becomes LF, and
// every other control character but TAB and LF is shown as its control
// picture (U+2400 + byte, U+2421 for DEL): an ESC from a script or a path
// never reaches the terminal, a NUL no longer ends the text. A C1 control
// (U+0080 to U+009F, only a path can hold one) becomes U+FFFD, as some
// terminals obey those too. One LF closes the message.
std::string MessageForTerminal(const Message& message);

// The same without the closing LF: one message as a line of an editor's
// window.
std::string MessageLineForTerminal(const Message& message);

// UTF-8 text shown the same way, without the closing LF: for a text that
// holds a path and goes to an editor's message.
std::string ShownAsOnTerminal(std::string_view utf8);

// The character a message shows for code, by the rule above: TAB and LF
// stay, every other control character becomes its control picture, a C1
// control U+FFFD. The Windows message box follows it too, so that a NUL
// does not cut its text short.
char32_t VisibleCharacter(char32_t code);

}  // namespace varnel
