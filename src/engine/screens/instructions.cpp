// The four instruction screens of the function menu and draw_instruction_screen. The pictures stand
// here as they appear on the screen (code page 437 glyphs written in UTF-8, turned into bytes when the
// program is compiled, picture_text.h); every line is 72 characters wide.
#include "engine/screens/instructions.h"

#include <utility>

#include "engine/screens/picture_text.h"
#include "engine/screens/screens_engine.h"
#include "engine/viewer/draw_line.h"

namespace orvex::screens {

namespace {

using Row = PictureRow<kInstructionsWidth>;
// The argument is measured in UTF-8 bytes, not in screen cells: a box-drawing glyph such as ─
// takes three bytes, so a top border of 72 glyphs is a literal of 216 bytes that becomes 72 code
// page bytes. The tables below are constexpr, which forces the conversion to happen during
// compilation; a row that cannot be converted as a constant expression stops the build instead of
// showing up wrong at run time.
constexpr Row R(std::string_view text) { return picture_row<kInstructionsWidth>(text); }

// With one pad cell on either side, a line of 72 characters takes 74 cells, from column 3 to
// column 76. The constants are private to this file, so the mouse zones that function_menu takes
// from e.g.mouse cannot refer to them: when the box or a key cap in a picture moves, check those
// zones as well.
constexpr uint16_t kFirstRow = 2, kColumn = 3, kPad = 1;

// Screen 0: the function keys, a menu of the viewer's commands.
constexpr Row kFunctionKeys[kInstructionsLines] = {
    R("┌──────────────────────────────────────────────────────────────────────┐"),
    R("│                              ┌───╖ ┌───╖                             │"),
    R("│ Displays these instructions. │F1 ║ │F2 ║ Selects the Main Menu.      │"),
    R("│                              ╘═══╝ ╘═══╝             ▀▀▀▀▀▀▀▀▀       │"),
    R("│                              ┌───╖ ┌───╖                             │"),
    R("│ Turns to next sequential pg. │F3 ║ │F4 ║ Prints the current topic on │"),
    R("│ [+] and [-] also turn pages. ╘═══╝ ╘═══╝ your printer (see F7, too)  │"),
    R("│                              ┌───╖ ┌───╖                             │"),
    R("│          Toggles window size │F5 ║ │F6 ║ Manual Menu: displays menu  │"),
    R("│                and position. ╘═══╝ ╘═══╝ of available online manuals.│"),
    R("│                              ┌───╖ ┌───╖                             │"),
    R("│         Option Menu: selects │F7 ║ │F8 ║ Program version and         │"),
    R("│          colors and options. ╘═══╝ ╘═══╝ author credits.             │"),
    R("│                              ┌───╖ ┌───╖                             │"),
    R("│ Exits and clears the screen. │F9 ║ │F10║ Exits, leaving the current  │"),
    R("│                              ╘═══╝ ╘═══╝ topic page on the screen.   │"),
    R("│                                                                      │"),
    R("│                        Try a function key now...                     │"),
    R("│                                                                      │"),
    R("│            or press any other key for more instructions.             │"),
    R("└─▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄─┘"),
    R("  ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀  "),
};

// Screen 1: the keys of the page viewer.
constexpr Row kPageKeys[kInstructionsLines] = {
    R("┌──────────────────────────────────────────────────────────────────────┐"),
    R("│ This hypertext manual is divided into 'pages' of text,    ╓───┐      │"),
    R("│ each containing one or more hyperlinks displayed in bold. ║ ↑ │      │"),
    R("│ One hyperlink, the menu cursor, is displayed in      ╓───┐╚═══╛╓───┐ │"),
    R("│ reverse video.  The arrow keys move the cursor.      ║ ← │     ║ → │ │"),
    R("│      ╓─────┐                                         ╚═══╛╓───┐╚═══╛ │"),
    R("│ ╓────╜     │ Press Enter to select the                    ║ ↓ │      │"),
    R("│ ║     ◄─┘  │ hyperlink at the cursor.                     ╚═══╛      │"),
    R("│ ║  Enter   │                                        ┌───╖    ╓╥───┬┐ │"),
    R("│ ╚══════════╛            Use Esc or Backspace to go  │Esc║ or ║║◄──││ │"),
    R("│                         back to the previous topic. ╘═══╝    ╚╩═══╧╛ │"),
    R("│                                                                      │"),
    R("│     Use Home and End to  ╓───┐ ╓───┐ ╓───┐  On long pages, the       │"),
    R("│  move the cursor to the  ║Home ║ ↑ │ ║PgUp  up and down arrows will  │"),
    R("│first and last hyperlink  ╚═══╛ ╚═══╛ ╚═══╛  scroll the screen.  Use  │"),
    R("│   visible on the screen.                    PgUp and PgDn to move    │"),
    R("│                          ╓───┐ ╓───┐ ╓───┐  through the text         │"),
    R("│   ^Home for top of page. ║End│ ║ ↓ │ ║PgDn  screen-by-screen.        │"),
    R("│ ^End for bottom of page. ╚═══╛ ╚═══╛ ╚═══╛                           │"),
    R("│                           Press any key...                           │"),
    R("└─▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄─┘"),
    R("  ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀  "),
};

// Screen 2: the mouse.
constexpr Row kMouse[kInstructionsLines] = {
    R("┌───────╥──────────────────────────╔═══╝───────────────────────────────┐"),
    R("│ Using ║                        ┌─╨─┐                                 │"),
    R("│   a   ║  LEFT button SELECTS ► │█ █│ ◄ RIGHT button BACKS UP         │"),
    R("│ Mouse ║  hyperlink or option   │   │   or CANCELS operation          │"),
    R("╞═══════╝                        └───┘                                 │"),
    R("│                BOTH together bring up the FUNCTION MENU              │"),
    R("│ ──────────────────────────────────────────────────────────────────── │"),
    R("│ Select Database   Function Menu  Action Controls                     │"),
    R("│       ↓                     ↓    ↓    ↓                              │"),
    R("│    ╒═ Manual Name ═════════ Help Exit GoBack ═╕                      │"),
    R("│    │               Topic Title                │                      │"),
    R("│    ╞══════════════════════════════════════════╡ ◄══ scroll up        │"),
    R("│    │           As you move the mouse          │ (click for 1 line;   │"),
    R("│    │  over a hyperlink, it gets highlighted.  │  hold button down    │"),
    R("│    │      Click LEFT to go to that topic.     │  to accelerate)      │"),
    R("│    ╘══════════════════════════════════════════╛ ◄══ scroll down      │"),
    R("│    ↑       click either side of the frame     ↑                      │"),
    R("│ previous ····· for sequential paging ······ next                     │"),
    R("│                                                                      │"),
    R("│        Press any key (or click LEFT) for more instructions...        │"),
    R("└─▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄─┘"),
    R("  ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀  "),
};

// Screen 3: the resident operation and its trigger keys.
constexpr Row kResident[kInstructionsLines] = {
    R("┌──────────────────────────────────────────────────────────────────────┐"),
    R("│                    RAM-Resident Popup Hypertext                      │"),
    R("│                                                                      │"),
    R("│ If you use /X or /P when you start this program, it is made resident │"),
    R("│ in memory and you can pop it up by pressing a 'trigger' keystroke.   │"),
    R("│ ┌──┬───╥──╖ ╓───┐                                                    │"),
    R("│ │  │Alt║  ║+║ H │ Alt-H will pop up the page where you left off      │"),
    R("│ ╘══╧═══╩══╝ ╚═══╛ (or the 'Main Menu' page on the first pop up).     │"),
    R("│                                                                      │"),
    R("│ ┌──┬───╥──╖ ╓───┐                                                    │"),
    R("│ │  │Alt║  ║+║ L │ Alt-L will popup and attempt to lookup a topic     │"),
    R("│ ╘══╧═══╩══╝ ╚═══╛ that matches the word at your cursor position.     │"),
    R("│                                         ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀      │"),
    R("│                                                                      │"),
    R("│  Choose different triggers by using /K when you start this program.  │"),
    R("│                                                                      │"),
    R("│  Note: When RAM-resident, F9, F10, and Esc (at the Main Menu) will   │"),
    R("│        exit and restore the screen of the interrupted program.       │"),
    R("│                                                                      │"),
    R("│                  End of instructions.  Press any key.                │"),
    R("└─▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄─┘"),
    R("  ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀  "),
};

template <size_t... I>
constexpr std::array<PictureLine, kInstructionsLines> lines_of(const Row (&rows)[kInstructionsLines],
                                                               std::index_sequence<I...>) {
    // The pack expands in order to rows[0].bytes, rows[1].bytes and so on up to rows[21].bytes, so
    // element i of the result is line i of the picture. The drawing loop relies on this when it
    // adds i to the first row.
    return {rows[I].bytes...};
}
// Its type is index_sequence<0, 1, ..., 21>. It follows kInstructionsLines, so a change of the
// line count reaches lines_of without an edit here.
constexpr auto kLines = std::make_index_sequence<kInstructionsLines>();

}  // namespace

// The position in this list is the screen number, and function_menu gives number 0 a special role:
// it runs that screen with the function key zones, so the key cap picture has to stay first. The
// other three are shown in list order, and the last one tells the reader that the instructions end
// there. A const object at namespace scope would normally be local to its file; the extern
// declaration in the header is what makes this one visible to others.
const std::array<std::array<PictureLine, kInstructionsLines>, kInstructionsScreens> instructions_pictures = {
    lines_of(kFunctionKeys, kLines),
    lines_of(kPageKeys, kLines),
    lines_of(kMouse, kLines),
    lines_of(kResident, kLines),
};

// Paints the whole box on every call and does not keep the cells beneath it, so the caller has to
// redraw the page or the frame afterwards. function_menu also hands this function to its
// WindowLayout objects as the way to draw the current screen again.
void draw_instruction_screen(Engine& e, uint16_t screen) {
    // The number indexes the picture array directly, so 4 and above must be stopped here. It is
    // unsigned, so one comparison covers both ends of the range.
    if (screen >= kInstructionsScreens) return;
    // Read from the settings on each call, so a changed cursor colour shows at the next drawing.
    // Bit 7 of a text attribute is the blink bit: a cursor colour of 9Eh is painted as 1Eh, which
    // keeps a full box of text from blinking.
    const uint8_t attr = uint8_t(e.g.database.colours.cursor_attr & video::kNoBlink);
    for (uint16_t i = 0; i < kInstructionsLines; ++i)
        viewer::draw_line(e, instructions_pictures[screen][i], uint16_t(kFirstRow + i), kColumn, attr, kPad);
}

}  // namespace orvex::screens
