// The screens the viewer opens from a page (the function menu, the option menu and the about box),
// handed down to view_loop by the run modes and the pop-up session that start it.
#pragma once

#include "engine/screens/screens_engine.h"
#include "engine/viewer/view_loop.h"

namespace orvex::screens {

class ViewerScreens final : public viewer::ViewerScreens {
public:
    explicit ViewerScreens(Engine& e) : e_(e) {}
    void function_menu() override;
    void option_menu() override;
    void about_box() override;

private:
    Engine& e_;
};

}  // namespace orvex::screens
