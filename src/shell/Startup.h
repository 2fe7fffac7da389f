#pragma once

#include <QSize>
#include <optional>

class App;
class Dialogs;

namespace Startup {

// The start-up steps up to the event loop. Returns the exit code when the program must end before
// the loop (a cancelled base dialog, a failed creation, a screen that is too small).
std::optional<int> run(App& app, const QSize& screenSize);

// The whole program: start-up on the primary screen, the event loop, shutdown. Returns the exit code.
int runProgram(Dialogs& dialogs);

inline constexpr int minimumScreenWidth = 850;
inline constexpr int minimumScreenHeight = 750;

} // namespace Startup
