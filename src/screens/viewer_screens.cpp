// ViewerScreens: each call opens the screen of this layer that the viewer asks for.
#include "screens/viewer_screens.h"

#include "screens/about.h"
#include "screens/function_menu.h"
#include "screens/option_menu.h"

namespace orvex::screens {

void ViewerScreens::function_menu() { screens::function_menu(e_); }
void ViewerScreens::option_menu() { screens::option_menu(e_); }
void ViewerScreens::about_box() { screens::about_box(e_); }

}  // namespace orvex::screens
