// ViewerScreens: each call opens the screen of this layer that the viewer asks for.
#include "engine/screens/viewer_screens.h"

#include "engine/screens/about.h"
#include "engine/screens/function_menu.h"
#include "engine/screens/option_menu.h"

namespace orvex::screens {

void ViewerScreens::function_menu() { screens::function_menu(e_); }
void ViewerScreens::option_menu() { screens::option_menu(e_); }
void ViewerScreens::about_box() { screens::about_box(e_); }

}  // namespace orvex::screens
