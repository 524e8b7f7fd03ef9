#pragma once
// The update program's application object: arguments, the one instance per user, the channel
// to the mouse and the window's run.

#include <memory>

namespace vx7 {

class UpdateApp {
public:
    UpdateApp();
    ~UpdateApp();
    // The program's whole run; the exit status.
    int Run(int argc, char** argv);
};

}  // namespace vx7
