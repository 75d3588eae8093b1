// Terminfo capabilities into a TermCaps (term_caps.h).
#include "host/term_caps.h"

#include <term.h>
// term.h's capability macros that clash with ordinary names.
#undef lines
#undef columns

#include <cstdlib>

namespace host {

namespace {

// A string capability of the current entry, or empty when the terminal lacks it. Padding ("$<5>",
// "$<100/>") is taken out: the strings are written as they are, and no terminal that runs this program
// needs delays.
std::string string_cap(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    std::string text = s;
    for (size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
        size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        if (text.find_first_not_of("0123456789.*/", at + 2) != end) {
            at += 2;
            continue;
        }
        text.erase(at, end + 1 - at);
    }
    return text;
}

int number_cap(const char* name) {
    int n = tigetnum(name);
    return n < 0 ? 0 : n;
}

bool flag_cap(const char* name) { return tigetflag(name) > 0; }

}  // namespace

bool load_term_caps(const char* term, int fd, TermCaps& caps, std::string& error) {
    const char* shown = term ? term : std::getenv("TERM");
    auto refuse = [&] {
        error = std::string("cannot use the terminal (TERM=") + (shown ? shown : "") + ")";
        return false;
    };
    int status = 0;
    if (setupterm(term, fd, &status) != 0) return refuse();
    struct Entry {  // the entry is given back on every way out
        ~Entry() {
            if (cur_term) del_curterm(cur_term);
        }
    } entry;
    caps = TermCaps{};
    caps.name = shown ? shown : "";
    caps.cup = string_cap("cup");
    if (caps.cup.empty()) return refuse();
    caps.hpa = string_cap("hpa");
    caps.vpa = string_cap("vpa");
    caps.cuf = string_cap("cuf");
    caps.cub = string_cap("cub");
    caps.cud = string_cap("cud");
    caps.cuf1 = string_cap("cuf1");
    caps.cub1 = string_cap("cub1");
    caps.cud1 = string_cap("cud1");
    caps.cr = string_cap("cr");
    caps.home = string_cap("home");
    caps.clear = string_cap("clear");
    caps.ech = string_cap("ech");
    caps.el = string_cap("el");
    caps.csr = string_cap("csr");
    caps.ind = string_cap("ind");
    caps.ri = string_cap("ri");
    caps.indn = string_cap("indn");
    caps.rin = string_cap("rin");
    caps.auto_margin = flag_cap("am");
    caps.wrap_glitch = flag_cap("xenl");
    caps.back_colour_erase = flag_cap("bce");
    caps.smam = string_cap("smam");
    caps.rmam = string_cap("rmam");

    caps.sgr0 = string_cap("sgr0");
    caps.bold = string_cap("bold");
    caps.blink = string_cap("blink");
    caps.smul = string_cap("smul");
    caps.rev = string_cap("rev");
    caps.smacs = string_cap("smacs");
    caps.rmacs = string_cap("rmacs");
    caps.acsc = string_cap("acsc");
    caps.setaf = string_cap("setaf");
    caps.setab = string_cap("setab");
    caps.op = string_cap("op");
    caps.colours = caps.setaf.empty() || caps.setab.empty() ? 0 : number_cap("colors");

    caps.smcup = string_cap("smcup");
    caps.rmcup = string_cap("rmcup");
    caps.civis = string_cap("civis");
    caps.cnorm = string_cap("cnorm");
    caps.cvvis = string_cap("cvvis");
    caps.cursor_style = string_cap("Ss");
    caps.cursor_style_reset = string_cap("Se");
    caps.keypad_off = string_cap("rmkx");
    caps.bel = string_cap("bel");
    caps.flash = string_cap("flash");
    caps.lines = number_cap("lines");
    caps.cols = number_cap("cols");
    return true;  // everything needed is copied: the entry is not kept (expand needs none)
}

std::string expand(const std::string& cap, int p1, int p2) {
    if (cap.empty()) return {};
    const char* s = tiparm(cap.c_str(), p1, p2);
    return s ? std::string(s) : std::string();
}

}  // namespace host
