// open_database and load_page on fixture databases compiled from source, read through the virtual
// DOS from a host directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/database/discovery.h"
#include "engine/database/loader.h"
#include "fixture_bytes.h"
#include "pc_run.h"
#include "engine/services/arena.h"

namespace orvex {
namespace {

using test::compile;
using test::manual_source;
using test::PcRun;

// Lists the manual at C:\path (as /M does) and opens it; returns open_database's result.
int16_t list_and_open(Engine& e, const char* path) {
    // The engine calls take a 16-bit offset, not a host pointer, so the path must first be copied
    // into a field of the data segment, where offset_of can name it.
    std::strcpy(e.g.database.discovery.full_path, path);
    const uint16_t p = e.offset_of(e.g.database.discovery.full_path);
    // -100 is neither of the loader's own failures (-1 for a file error, -2 for no memory), so a
    // failed check shows that the probe, not the open, refused the file.
    if (!database::probe_database(e, p)) return -100;
    const auto& d = e.g.database.discovery;
    // The page and header sizes are read from the discovery fields that belong to the probe, so
    // this has to follow the probe of the same file, with no other probe between.
    database::add_manual(e, e.offset_of(e.g.database.db.manual_name), p, d.probe_page_size, d.probe_header_size);
    // The newest entry is the last one. A second call on the same engine therefore opens the
    // second manual (index 1) and not the first again.
    return database::open_database(e, uint16_t(e.g.database.manual_count - 1));
}

// The colours checked all differ from one another, so an attribute stored in the wrong field of
// the set shows up as a wrong value.
TEST(Loader, OpensAManualAndMakesItsColoursCurrent) {
    PcRun run;
    const auto bytes = compile(manual_source("Garden Tools",
                                             "@colour text=1Fh inverse=71h link=1Eh cursor=2Fh border=17h "
                                             "hilite1=1Bh hilite2=1Ah\n@options snow\n@flags show-leading\n"));
    run.put_manual("GARDEN.OX", bytes);
    const test::FixtureLayout l = test::layout_of(bytes);
    run.in_engine([&](Engine& e) {
        const int16_t h = list_and_open(e, "C:\\GARDEN.OX");
        ASSERT_GT(h, 0);
        const database::DatabaseState& db = e.g.database.db;
        EXPECT_EQ(db.database_handle, h);
        EXPECT_STREQ(db.manual_name, "Garden Tools");
        EXPECT_EQ(db.setup_offset, l.setup);
        EXPECT_EQ(db.topic_count, 3);
        EXPECT_EQ(db.wide, 0);
        EXPECT_EQ(db.link_size, 4);
        EXPECT_EQ(db.manual_flags, 0x04);
        const database::ColourSet& c = e.g.database.colours;
        EXPECT_EQ(c.text_attr, 0x1F);
        EXPECT_EQ(c.inverse_attr, 0x71);
        EXPECT_EQ(c.cursor_attr, 0x2F);
        EXPECT_EQ(c.hilite2_attr, 0x1A);
        EXPECT_EQ(e.g.video.video_segment, video::kVideoColourSegment);
        EXPECT_EQ(e.g.video.snow_control, 1);  // the stored option replaces what detection chose
        // Topic 0 must start exactly where the compiled header ends, which ties the loader's
        // offset table to the layout worked out from the raw bytes.
        EXPECT_EQ(database::topic_offset(e, 0), l.end);
        EXPECT_EQ(database::load_page(e, 2), 1);
    });
}

TEST(Loader, MonochromeAdapterTakesTheMonoSet) {
    PcRun run;
    // The adapter has to be chosen before in_engine, which runs the engine on the configured
    // machine.
    run.config.adapter = pc::Adapter::mda;
    run.put_manual("M.OX", compile(manual_source("Mono", "@mono text=07h inverse=70h link=0Fh cursor=70h "
                                                         "border=07h hilite1=0Fh hilite2=01h\n@options snow composite\n")));
    run.in_engine([&](Engine& e) {
        ASSERT_GT(list_and_open(e, "C:\\M.OX"), 0);
        EXPECT_EQ(e.g.video.video_segment, video::kVideoMonoSegment);
        // The manual asks for snow, yet the setting stays 0 on this adapter, unlike in the colour
        // test above, where the same option gives 1.
        EXPECT_EQ(e.g.video.snow_control, 0);
        EXPECT_EQ(e.g.database.colours.hilite2_attr, 0x01);
    });
}

// The cases fix the edge of the end mark search: the mark counts at offsets 0 to 512, and a file
// with none in its first 513 bytes is still accepted, but a mark at offset 513 comes one byte too
// late and the file is refused.
TEST(Loader, EndMarkPlacesAndFormatBytes) {
    const auto base = compile(manual_source("Marks"));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool valid;
    };
    auto wide253 = compile(manual_source("Marks", "@format 253\n"));
    auto bad = base;
    // Only the format byte differs from the valid base, so a refusal can have no other cause.
    bad[test::layout_of(bad).format] = 0xFE;
    const Case cases[] = {
        {"end mark at 0", test::with_prefix(base, "\x1A"), true},
        {"end mark at 512", test::with_prefix(base, std::string(512, 'x') + "\x1A"), true},
        {"no end mark in 513 bytes", test::with_prefix(base, std::string(513, 'x')), true},
        {"end mark at 513", test::with_prefix(base, std::string(513, 'x') + "\x1A"), false},
        {"format 253", wide253, true},
        {"format FEh", bad, false},
    };
    for (const Case& c : cases) {
        // A new PC for each case starts with an empty manual list, which is why index 0 below is
        // the file just added.
        PcRun run;
        run.put_manual("F.OX", c.bytes);
        run.in_engine([&](Engine& e) {
            std::strcpy(e.g.database.discovery.full_path, "C:\\F.OX");
            EXPECT_EQ(database::probe_database(e, e.offset_of(e.g.database.discovery.full_path)), c.valid ? 1 : 0)
                << c.what;
            // This leaves only the lambda. The console check after it still runs, and it matters
            // most for the refused files.
            if (!c.valid) return;
            const auto& d = e.g.database.discovery;
            database::add_manual(e, e.offset_of(e.g.database.db.manual_name), e.offset_of(d.full_path),
                                 d.probe_page_size, d.probe_header_size);
            EXPECT_GT(database::open_database(e, 0), 0) << c.what;
            EXPECT_STREQ(e.g.database.db.manual_name, "Marks") << c.what;
            EXPECT_EQ(e.g.database.db.wide, 0) << c.what;
            EXPECT_EQ(database::load_page(e, 1), 1) << c.what;
        });
        EXPECT_EQ(run.console.out, "") << c.what;  // the probe passes bad files over silently
    }
}

TEST(Loader, EmptyDictionaryAndAWideDatabaseOf300Topics) {
    PcRun run;
    run.put_manual("EMPTY.OX", compile(manual_source("Empty dictionary", "@dictionary\n@end\n")));
    std::string topics;
    // The source already holds topics 0 to 2, so numbering from 3 to 299 brings the total to 300.
    for (int t = 3; t < 300; ++t) topics += "@topic t" + std::to_string(t) + " Topic " + std::to_string(t) + "\n Text\n";
    const auto wide = compile(manual_source("Wide") + topics);
    const test::FixtureLayout l = test::layout_of(wide);
    ASSERT_EQ(wide[l.format], 0xFC);
    // 300 is 012Ch, stored low byte first: 2Ch, then 01h. One byte could not hold it.
    EXPECT_EQ(wide[l.topic_count], 0x2C);
    EXPECT_EQ(wide[l.topic_count + 1], 0x01);
    run.put_manual("WIDE.OX", wide);
    run.in_engine([&](Engine& e) {
        ASSERT_GT(list_and_open(e, "C:\\EMPTY.OX"), 0);
        EXPECT_EQ(e.g.database.db.dictionary_size, 0);
        // The topic count follows the setup record directly.
        EXPECT_EQ(e.g.database.db.topic_table, e.g.database.db.header_buffer + e.g.database.db.setup_offset + 20 + 1 + 1);
        // The wide manual is opened on the engine that has just held a narrow one, so the count,
        // the width and the link size must all be replaced, not left over.
        ASSERT_GT(list_and_open(e, "C:\\WIDE.OX"), 0);
        EXPECT_EQ(e.g.database.db.topic_count, 300);
        EXPECT_EQ(e.g.database.db.wide, 1);
        EXPECT_EQ(e.g.database.db.link_size, 5);
        EXPECT_EQ(e.g.database.db.current_manual, 1);
        // 299 is the last topic and lies above 255, so a topic number cut to one byte would load
        // page 43 instead.
        EXPECT_EQ(database::load_page(e, 299), 1);
    });
}

TEST(Loader, BorderAttributeWithoutBackgroundMakesTheSavedBorderGrey) {
    struct Case {
        uint8_t border;
        uint8_t saved_after;
    };
    // Only bits 4 to 6 decide. 17h has background 1, so the saved 47h stays; 8Fh has just the top
    // bit set above its foreground, which is no background, so the saved border becomes 07h like
    // that of 00h and 07h.
    const Case cases[] = {{0x00, 0x07}, {0x07, 0x07}, {0x17, 0x47}, {0x8F, 0x07}};
    for (const Case& c : cases) {
        PcRun run;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02Xh", c.border);
        run.put_manual("B.OX", compile(manual_source("Border", std::string("@colour border=") + hex + "\n")));
        run.in_engine([&](Engine& e) {
            // Room for 25 rows of 160 bytes, plus 10 bytes more. The border is kept in byte 6 of
            // the block.
            const uint16_t save = services::mem_alloc(e, 25 * 160 + 10);
            e.at(save)[6] = 0x47;  // the border the screen save measured
            // The save must be current before the manual is opened, because the open is what
            // adjusts its border byte.
            e.g.video.current_save = save;
            ASSERT_GT(list_and_open(e, "C:\\B.OX"), 0);
            EXPECT_EQ(e.at(save)[6], c.saved_after) << int(c.border);
        });
    }
}

TEST(Loader, ManualNameZoneFollowsTheName) {
    PcRun run;
    run.put_manual("Z.OX", compile(manual_source("Twelve chars")));
    run.in_engine([&](Engine& e) {
        ASSERT_EQ(e.g.mouse.viewer_zones[mouse::kManualNameZone].left, 2);
        ASSERT_GT(list_and_open(e, "C:\\Z.OX"), 0);
        // The name has 12 characters: left edge 2, plus 12, plus 1 gives 15.
        EXPECT_EQ(e.g.mouse.viewer_zones[mouse::kManualNameZone].right, 15);
    });
}

// Counts the DOS calls that pass through int 21h.
struct DosCounter {
    int calls = 0;
    pc::FarAddress dos;
    // Install once only: a second call would save the counter's own address as the DOS vector, and
    // the routine would then call itself without end. The routine also keeps a pointer to this
    // object, so remove must run before the object goes away.
    void install(pc::Machine& m) {
        dos = m.vector(0x21);
        m.add_routine({0x9F00, 0}, "count-dos", [this](pc::Machine& mm, pc::Cpu& c) {
            ++calls;
            // The registers go on to the real handler unchanged and its results come back in them,
            // so the engine sees ordinary DOS calls.
            mm.far_call(dos, c);
        });
        m.set_vector(0x21, {0x9F00, 0});
    }
    void remove(pc::Machine& m) { m.set_vector(0x21, dos); }
};

TEST(Loader, LoadPageOutsideTheTopicTableReadsNothing) {
    PcRun run;
    run.put_manual("P.OX", compile(manual_source("Pages")));
    run.in_engine([&](Engine& e) {
        ASSERT_GT(list_and_open(e, "C:\\P.OX"), 0);
        DosCounter counter;
        // Installed after the open, so that the calls made to open the manual are not counted.
        counter.install(e.m);
        // With three topics the valid numbers are 0 to 2. The values tried are the first one past
        // the end, a negative one and the largest int16_t.
        for (int16_t t : {int16_t(3), int16_t(-1), int16_t(0x7FFF)}) EXPECT_EQ(database::load_page(e, t), 0) << t;
        EXPECT_EQ(counter.calls, 0);
        EXPECT_EQ(database::load_page(e, 2), 1);
        EXPECT_EQ(counter.calls, 2);  // one seek, one read
        counter.remove(e.m);
    });
}

TEST(Loader, RefusedFilesReportAndLeaveNoHandleOpen) {
    PcRun run;
    auto bytes = compile(manual_source("Refused"));
    run.put_manual("R.OX", bytes);
    run.in_engine([&](Engine& e) {
        std::strcpy(e.g.database.discovery.full_path, "C:\\R.OX");
        const uint16_t p = e.offset_of(e.g.database.discovery.full_path);
        ASSERT_EQ(database::probe_database(e, p), 1);
        const auto& d = e.g.database.discovery;
        database::add_manual(e, e.offset_of(e.g.database.db.manual_name), p, d.probe_page_size, d.probe_header_size);
        const int16_t good = database::open_database(e, 0);
        ASSERT_GT(good, 0);

        // The file changes on the disk: its format byte goes bad.
        auto broken = bytes;
        broken[test::layout_of(bytes).format] = 0x01;
        test::write_file(run.root / "R.OX", broken);
        // Emptied before each open, so that the comparison sees the output of that open alone.
        run.console.out.clear();
        EXPECT_EQ(database::open_database(e, 0), database::kOpenFileError);
        EXPECT_EQ(run.console.out, "\r\nOrvex Engine: Data file format or other file error.\r\n");
        // The handle field takes the error code too, so only a positive value there means an open
        // manual.
        EXPECT_EQ(e.g.database.db.database_handle, database::kOpenFileError);
        EXPECT_EQ(e.g.database.db.current_manual, 0);

        // A missing file: -1 without a message.
        std::filesystem::remove(run.root / "R.OX");
        run.console.out.clear();
        EXPECT_EQ(database::open_database(e, 0), database::kOpenFileError);
        EXPECT_EQ(run.console.out, "");
        // The failed opens closed what they opened: the next handle DOS gives is the one after `good`.
        test::write_file(run.root / "R.OX", bytes);
        // `good` was never closed and still holds its number. DOS gives the lowest free handle, so
        // one leaked by the refused open would push this result past good + 1.
        EXPECT_EQ(database::open_database(e, 0), good + 1);
    });
}

TEST(Loader, BuffersThatDoNotFitGiveMinusTwo) {
    PcRun run;
    run.put_manual("N.OX", compile(manual_source("No memory")));
    run.in_engine([&](Engine& e) {
        std::strcpy(e.g.database.discovery.full_path, "C:\\N.OX");
        const uint16_t p = e.offset_of(e.g.database.discovery.full_path);
        ASSERT_EQ(database::probe_database(e, p), 1);
        const auto& d = e.g.database.discovery;
        database::add_manual(e, e.offset_of(e.g.database.db.manual_name), p, d.probe_page_size, d.probe_header_size);
        // Leave less than the header needs.
        services::mem_alloc(e, uint16_t(e.g.services.arena_b.left - d.probe_header_size - 5));
        EXPECT_EQ(database::open_database(e, 0), database::kOpenNoMemory);
        EXPECT_EQ(e.g.database.db.database_handle, database::kOpenNoMemory);
    });
}

}  // namespace
}  // namespace orvex
