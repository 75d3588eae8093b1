// Interim adapter operations for the database loader and the start-up: detection, snow control, the
// video mode and clearing the screen, through the BIOS as the adapter's own code does. The video
// subsystem's full implementation replaces this file.
#include "services/dos.h"
#include "services/engine.h"
#include "video/adapter.h"

namespace orvex::video {

namespace {
constexpr uint8_t kIntVideo = 0x10;
constexpr uint8_t kIntEquipment = 0x11;

bool ega_or_vga(Engine& e) {
    services::Regs& r = e.g.services.regs;
    r.set_ah(0x12);
    r.set_bl(0x10);
    services::call_interrupt(e, kIntVideo);
    return r.bl() <= 4;
}
}  // namespace

void video_detect(Engine& e) {
    services::Regs& r = e.g.services.regs;
    VideoGlobals& v = e.g.video;
    v.video_segment = kVideoColourSegment;
    v.snow_control = 0;
    services::call_interrupt(e, kIntEquipment);
    if ((r.al() & 0x30) == 0x30) {
        v.video_segment = kVideoMonoSegment;
        return;
    }
    r.set_ah(0x0F);
    services::call_interrupt(e, kIntVideo);
    if (r.al() != 2 && r.al() != 3) set_video_mode(e, 3);
    if (!ega_or_vga(e)) v.snow_control = 1;
}

void set_snow_control(Engine& e, uint8_t flag) { e.g.video.snow_control = flag; }

void set_video_mode(Engine& e, uint8_t mode) {
    services::Regs& r = e.g.services.regs;
    r.ax = mode;
    services::call_interrupt(e, kIntVideo);
}

void clear_screen(Engine& e, uint8_t attr) {
    services::Regs& r = e.g.services.regs;
    uint8_t rows = 25;
    if (ega_or_vga(e)) {
        r.ax = 0x1130;
        r.bx = 0;
        services::call_interrupt(e, kIntVideo);
        rows = uint8_t(r.dl() + 1);
    }
    r.ax = 0x0600;
    r.set_bh(attr);
    r.cx = 0;
    r.set_dh(uint8_t(rows - 1));
    r.set_dl(79);
    services::call_interrupt(e, kIntVideo);
    if (e.g.video.video_segment != kVideoMonoSegment) {
        const uint8_t n = uint8_t((attr >> 4) & 0x0F);
        r.set_ah(0x0B);
        r.bx = n;
        services::call_interrupt(e, kIntVideo);
        if (ega_or_vga(e)) {
            r.ax = 0x1001;
            r.set_bh(n);
            services::call_interrupt(e, kIntVideo);
        }
    }
    r.set_ah(0x02);
    r.set_bh(0);
    r.dx = 0;
    services::call_interrupt(e, kIntVideo);
}

}  // namespace orvex::video
