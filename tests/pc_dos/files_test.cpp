// Files through drive mappings: names matched without regard to case, 8.3 aliases of long host names,
// '/' paths, the drive root as a wall, read-only host files, handles, directories and the devices.
#include <sys/stat.h>

#include "dos_fixture.h"

namespace pc::dos::test {
namespace {

// Issues DOS file and directory calls against real files in a host directory and checks both what
// DOS answers and what is left on the host. SetUp lays out the files; a test that needs other
// drives, a protected directory or a printer file changes config before it calls run, and the
// lambda given to run then makes the calls. A refused call shows as carry set with a DOS error
// code in AX, so AX is a handle or a count only after carry has been checked. What must survive on
// the host is mostly compared after run has returned.
class Files : public DosTest {
protected:
    // The names are chosen to strain the 8.3 rules: two share their first six letters and so
    // differ only in the alias number, one has no extension, and others have spaces or a long
    // extension. Another host file starting with "CMakeL" could shift the numbers ~1 and ~2 that
    // the alias rows rely on.
    void SetUp() override {
        DosTest::SetUp();
        put_file("readme.txt", "readme");
        put_file("Makefile", "make");
        put_file("CMakeLists.txt", "cmake");
        put_file("CMakeListsOld.txt", "old");
        put_file("long file name.text", "long");
        put_file("sub/inner.dat", "inner");
        put_file("sub/another long.name", "another");
    }
};

TEST_F(Files, OpenFindsHostFilesByDosNames) {
    struct Case {
        const char* cwd;
        const char* path;
        // Of the DOS codes used here, 2 is file not found, 3 is path not found (a missing drive or
        // directory, or a file used as a directory), and 5 is access denied, given when the name
        // is a directory.
        uint16_t error;  // 0: opens and holds `content`
        const char* content;
    } cases[] = {
        {"\\", "README.TXT", 0, "readme"},
        {"\\", "readme.txt", 0, "readme"},
        {"\\", "ReadMe.Txt", 0, "readme"},
        {"\\", "MAKEFILE", 0, "make"},
        {"\\", "C:/SUB/INNER.DAT", 0, "inner"},
        {"\\", "sub\\inner.dat", 0, "inner"},
        {"\\", "CMAKEL~1.TXT", 0, "cmake"},  // aliases are numbered in the sorted order of host names
        {"\\", "CMAKEL~2.TXT", 0, "old"},
        {"\\", "LONGFI~1.TEX", 0, "long"},
        {"\\", "SUB\\ANOTHE~1.NAM", 0, "another"},
        {"\\", "README.TXTX", 0, "readme"},        // DOS cuts the extension to 3 characters
        {"\\", "READMEXXXXX.TXT", 2, ""},          // and the name to 8: READMEXX.TXT is not there
        {"\\SUB", "..\\README.TXT", 0, "readme"},
        {"\\SUB", "..\\..\\..\\README.TXT", 0, "readme"},  // ".." stops at the root
        {"\\SUB", "\\README.TXT", 0, "readme"},
        {"\\SUB", "INNER.DAT", 0, "inner"},
        {"\\", "NOPE.TXT", 2, ""},
        {"\\", "NODIR\\X.TXT", 3, ""},
        {"\\", "README.TXT\\X", 3, ""},
        {"\\", "SUB", 5, ""},
        {"\\", "Q:\\README.TXT", 3, ""},
        {"\\", "BAD+NAME.TXT", 2, ""},
    };
    run([&](Machine&, Cpu&) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.cwd) + " " + c.path);
            // Each row sets its own current directory, so no row depends on where the one before
            // it ended.
            ASSERT_FALSE(dos(with_path(ah(0x3B), c.cwd)).carry());
            Cpu r = open(c.path, 0);
            if (c.error) {
                EXPECT_TRUE(r.carry());
                EXPECT_EQ(r.ax, c.error);
                // After a failure AX holds the error code, which must not be read from or closed
                // as if it were a handle.
                continue;
            }
            ASSERT_FALSE(r.carry()) << r.ax;
            EXPECT_EQ(read_handle(r.ax, 100), c.content);
            // Fifteen rows open successfully, which is as many handles as a program has free
            // beside its five standard ones; without this close, one more such row would fail with
            // error 4.
            close(r.ax);
        }
    });
}

TEST_F(Files, NothingOutsideTheDriveIsReachable) {
    fs::create_directories(root / "drive" / "inside");
    put_file("secret.txt", "secret");
    put_file("drive/inside/ok.txt", "ok");
    // Two links lead out of the drive, one to a file and one to a directory, while in.txt points
    // to a target inside. The last shows that a link is judged by where it leads and is not
    // refused for being a link.
    fs::create_symlink(root / "secret.txt", root / "drive" / "out.txt");
    fs::create_symlink(root, root / "drive" / "up");
    fs::create_symlink(root / "drive" / "inside" / "ok.txt", root / "drive" / "in.txt");
    // C: is narrowed to a subdirectory, which leaves secret.txt beside the drive instead of on it.
    // The host working directory moves along so that it still lies on the drive.
    config.drives = {{'C', (root / "drive").string()}};
    config.host_cwd = (root / "drive").string();
    run([&](Machine&, Cpu&) {
        struct Case {
            const char* path;
            // An escaping link behaves as if it were absent: as the last name it gives 2, as a
            // directory on the way it gives 3. The ".." rows stop at the drive root and look for
            // SECRET.TXT there, hence 2 and not 3.
            uint16_t error;
        } cases[] = {
            {"IN.TXT", 0}, {"INSIDE\\OK.TXT", 0}, {"OUT.TXT", 2},
            {"UP\\SECRET.TXT", 3}, {"..\\SECRET.TXT", 2}, {"\\..\\SECRET.TXT", 2},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            Cpu r = open(c.path, 0);
            EXPECT_EQ(r.carry(), c.error != 0);
            if (c.error) {
                EXPECT_EQ(r.ax, c.error);
            }
            if (!r.carry()) close(r.ax);
        }
    });
}

TEST_F(Files, HostFileWithoutWritePermissionIsReadOnlyEvenForRoot) {
    put_file("locked.dat", "keep");
    // The host lets root write to a file of mode 0444, so when the tests run as root these
    // refusals can come only from looking at the permission bits, not from a failed host open.
    fs::permissions(root / "locked.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    run([&](Machine&, Cpu&) {
        // Access mode 1 is write only and 2 is read and write; mode 0, read only, must still work
        // and is tried below.
        for (uint8_t mode : {1, 2}) {
            Cpu r = open("LOCKED.DAT", mode);
            EXPECT_TRUE(r.carry());
            EXPECT_EQ(r.ax, 5) << int(mode);
        }
        // Create empties a file that already exists, so it has to be refused before it touches the
        // contents.
        Cpu create = dos(with_path(ah(0x3C), "LOCKED.DAT"));
        EXPECT_TRUE(create.carry());
        EXPECT_EQ(create.ax, 5);
        Cpu del = dos(with_path(ah(0x41), "LOCKED.DAT"));
        EXPECT_TRUE(del.carry());
        EXPECT_EQ(del.ax, 5);
        // Function 43h with AL = 0 returns the attributes in CX, where bit 0 is read-only.
        Cpu attr = dos(with_path(ah(0x43, 0), "LOCKED.DAT"));
        EXPECT_EQ(attr.cx & 0x01, 0x01);
        Cpu r = open("LOCKED.DAT", 0);
        ASSERT_FALSE(r.carry());
        EXPECT_EQ(read_handle(r.ax, 10), "keep");
        // The read-only attribute cleared through DOS makes the file writable again.
        Cpu clear = with_path(ah(0x43, 1), "LOCKED.DAT");
        // 20h is the archive bit alone; with bit 0 left clear, this request removes the read-only
        // attribute.
        clear.cx = 0x20;
        EXPECT_FALSE(dos(clear).carry());
        Cpu w = open("LOCKED.DAT", 1);
        EXPECT_FALSE(w.carry());
    });
    // Neither the refused create and delete nor the final open for writing, which writes nothing,
    // may change the contents.
    EXPECT_EQ(host_file("locked.dat"), "keep");
}

// A protected directory (the installed manuals): its files are read-only to DOS whatever their
// host permissions, and nothing in it can be written, made, removed or made writable.
TEST_F(Files, AProtectedDirectoryIsNeverWritten) {
    put_file("shared/guide.ox", "installed");
    put_file("shared/deep/more.ox", "more");
    put_file("own.ox", "mine");
    // Only the upper directory is listed, yet the rows below expect SHARED\DEEP and its file to be
    // covered too. No permission bits are changed, so the refusals must come from this setting.
    config.protected_dirs = {(root / "shared").string() + "/"};
    run([&](Machine& m, Cpu& cpu) {
        struct Refused {
            const char* what;
            // These go into AH and AL. For 3Dh, AL is the access mode; for 43h, AL = 1 sets the
            // attributes where 0 reads them.
            uint8_t fn, al;
            const char* path;
        } refused[] = {
            {"open for writing", 0x3D, 1, "SHARED\\GUIDE.OX"},
            {"open for reading and writing", 0x3D, 2, "SHARED\\DEEP\\MORE.OX"},
            {"create over", 0x3C, 0, "SHARED\\GUIDE.OX"},
            {"create new", 0x3C, 0, "SHARED\\NEW.OX"},
            {"delete", 0x41, 0, "SHARED\\GUIDE.OX"},
            {"rename", 0x56, 0, "SHARED\\GUIDE.OX"},
            {"clear read-only", 0x43, 1, "SHARED\\GUIDE.OX"},
            {"make a directory", 0x39, 0, "SHARED\\SUB"},
            {"remove a directory", 0x3A, 0, "SHARED\\DEEP"},
        };
        for (const Refused& r : refused) {
            SCOPED_TRACE(r.what);
            Cpu call = with_path(ah(r.fn, r.al), r.path);
            // Rename takes a second name in ES:DI besides the old one, so this row needs more set
            // up than the path alone.
            if (r.fn == 0x56) {
                m.memory().write_string(linear(kBuf, 0x400), "SHARED\\OTHER.OX");
                call.es = kBuf;
                call.di = 0x400;
            }
            if (r.fn == 0x43) call.cx = 0x20;
            Cpu done = dos(call);
            EXPECT_TRUE(done.carry());
            EXPECT_EQ(done.ax, 5);
        }
        EXPECT_EQ(dos(with_path(ah(0x43, 0), "SHARED\\GUIDE.OX")).cx & 0x01, 0x01);
        ASSERT_FALSE(dos(with_path(ah(0x4E), "SHARED\\*.OX")).carry());
        // Find-first puts its result in the disk transfer area, which by default lies at offset
        // 80h of the PSP that DS points to at program start; the attribute byte is at 15h within
        // it.
        EXPECT_EQ(m.memory().read8(linear(cpu.ds, 0x80) + 0x15) & 0x01, 0x01) << "found read-only";
        Cpu r = open("SHARED\\GUIDE.OX", 0);
        ASSERT_FALSE(r.carry());
        EXPECT_EQ(read_handle(r.ax, 20), "installed");
        // Beside the protected directory everything is as before.
        Cpu w = open("OWN.OX", 2);
        EXPECT_FALSE(w.carry());
        EXPECT_EQ(dos(with_path(ah(0x43, 0), "OWN.OX")).cx & 0x01, 0);
    });
    EXPECT_EQ(host_file("shared/guide.ox"), "installed");
    EXPECT_EQ(host_file("shared/deep/more.ox"), "more");
    EXPECT_FALSE(fs::exists(root / "shared/new.ox"));
    EXPECT_FALSE(fs::exists(root / "shared/sub"));
}

TEST_F(Files, CreateWriteSeekReadAndTruncate) {
    run([&](Machine&, Cpu&) {
        Cpu c = dos(with_path(ah(0x3C), "new.dat"));
        ASSERT_FALSE(c.carry());
        uint16_t h = c.ax;
        EXPECT_EQ(write_handle(h, "hello world").ax, 11);
        Cpu s = ah(0x42, 2);  // from the end, -5
        s.bx = h;
        // CX:DX is one signed 32-bit offset, so FFFF:FFFB is -5. From the end of 11 bytes that
        // gives position 6, returned in DX:AX, and the read of 100 bytes then gets only the 5 that
        // remain.
        s.cx = 0xFFFF;
        s.dx = 0xFFFB;
        s = dos(s);
        EXPECT_FALSE(s.carry());
        EXPECT_EQ(s.dx, 0);
        EXPECT_EQ(s.ax, 6);
        EXPECT_EQ(read_handle(h, 100), "world");
        Cpu back = ah(0x42, 0);
        back.bx = h;
        // Position 5 is just past "hello", so the empty write that follows cuts off " world".
        back.dx = 5;
        dos(back);
        EXPECT_EQ(write_handle(h, "").ax, 0);  // CX = 0 truncates here
        Cpu info = ah(0x44, 0);
        info.bx = h;
        info = dos(info);
        EXPECT_EQ(info.dx & 0x80, 0);   // a file, not a device
        // For a file the low six bits give the drive counted from A: = 0, so C: is 2.
        EXPECT_EQ(info.dx & 0x3F, 2);   // on drive C:
        close(h);
        Cpu again = ah(0x3F);
        again.bx = h;
        again = dos(again);
        EXPECT_TRUE(again.carry());
        // Error 6 is invalid handle: the number was good until the close and must not reach the
        // file afterwards.
        EXPECT_EQ(again.ax, 6);
    });
    EXPECT_EQ(host_file("NEW.DAT"), "hello");
}

TEST_F(Files, StandardHandlesAreTheDevices) {
    struct Case {
        uint16_t handle;
        // Bit 7 marks a device, and bits 0 and 1 mark console input and output. Handles 0 to 2
        // have all three set, while 3 and 4, AUX and PRN, have only bit 7 of them.
        uint16_t info;
    } cases[] = {{0, 0x80D3}, {1, 0x80D3}, {2, 0x80D3}, {3, 0x80C0}, {4, 0xA0C0}};
    run([&](Machine&, Cpu&) {
        for (const auto& c : cases) {
            Cpu r = ah(0x44, 0);
            r.bx = c.handle;
            r = dos(r);
            EXPECT_FALSE(r.carry());
            EXPECT_EQ(r.dx, c.info) << c.handle;
        }
        // Subfunction 7 asks whether the device is ready for output and answers in AL, FFh for
        // ready and 00h for not ready.
        Cpu status = ah(0x44, 7);
        status.bx = 4;
        EXPECT_EQ(dos(status).al(), 0x00);  // no printer file: not ready
        EXPECT_EQ(write_handle(1, "to the screen").ax, 13);
    });
    EXPECT_EQ(host.console, "to the screen");
}

TEST_F(Files, PrinterOutputIsAppendedToThePrinterFile) {
    config.printer_file = (root / "printer.out").string();
    // Text already in the file shows that printing appends to it and does not start it afresh.
    put_file("printer.out", "before;");
    run([&](Machine&, Cpu&) {
        Cpu status = ah(0x44, 7);
        status.bx = 4;
        EXPECT_EQ(dos(status).al(), 0xFF);
        // The count is 7 because CR, LF and form feed are passed on as single bytes with no
        // translation.
        EXPECT_EQ(write_handle(4, "line\r\n\f").ax, 7);
        Cpu prn = open("PRN", 1);
        ASSERT_FALSE(prn.carry());
        write_handle(prn.ax, "more");
    });
    EXPECT_EQ(host_file("printer.out"), "before;line\r\n\fmore");
}

TEST_F(Files, HandleTableLimitsAndDuplicates) {
    run([&](Machine&, Cpu&) {
        std::vector<uint16_t> handles;
        // A program's table has 20 handles and the five standard ones are taken, so 15 opens fill
        // it, starting at 5. The sixteenth gets error 4, too many open files.
        for (int i = 0; i < 15; ++i) {
            Cpu r = open("README.TXT", 0);
            ASSERT_FALSE(r.carry()) << i;
            handles.push_back(r.ax);
        }
        EXPECT_EQ(handles.front(), 5);
        Cpu full = open("README.TXT", 0);
        EXPECT_TRUE(full.carry());
        EXPECT_EQ(full.ax, 4);
        // This leaves exactly one free entry, handle 8, so the duplicate has to land there.
        close(handles[3]);
        Cpu dup = ah(0x45);
        dup.bx = handles[0];
        dup = dos(dup);
        ASSERT_FALSE(dup.carry());
        EXPECT_EQ(dup.ax, handles[3]);
        EXPECT_EQ(read_handle(handles[0], 3), "rea");
        EXPECT_EQ(read_handle(dup.ax, 3), "dme");  // one file pointer shared
        Cpu bad = ah(0x3E);
        // Valid handles run from 0 to 19, which makes 20 the first one past the table.
        bad.bx = 20;
        bad = dos(bad);
        EXPECT_TRUE(bad.carry());
        EXPECT_EQ(bad.ax, 6);
    });
}

TEST_F(Files, DirectoriesAndTheCurrentDirectory) {
    run([&](Machine&, Cpu&) {
        EXPECT_FALSE(dos(with_path(ah(0x39), "NEWDIR")).carry());
        EXPECT_TRUE(fs::is_directory(root / "NEWDIR"));
        Cpu exists = dos(with_path(ah(0x39), "newdir"));
        EXPECT_TRUE(exists.carry());
        EXPECT_EQ(exists.ax, 5);
        EXPECT_FALSE(dos(with_path(ah(0x3B), "newdir/")).carry());
        // The path starts from NEWDIR, and SUB stays current for the rest of the test: the rename
        // below relies on it to find INNER.DAT.
        EXPECT_FALSE(dos(with_path(ah(0x3B), "..\\SUB")).carry());
        Cpu cwd = ah(0x47);
        cwd.ds = kBuf;
        cwd.si = 0x200;
        cwd = dos(cwd);
        EXPECT_FALSE(cwd.carry());
        // DOS returns the path without drive letter or leading backslash.
        EXPECT_EQ(m->memory().read_string(linear(kBuf, 0x200)), "SUB");
        Cpu busy = dos(with_path(ah(0x3A), "\\SUB"));
        EXPECT_TRUE(busy.carry());
        // 10h is DOS's own code for trying to remove the current directory, distinct from the 5 of
        // a plain refusal.
        EXPECT_EQ(busy.ax, 0x10);
        Cpu missing = dos(with_path(ah(0x3B), "\\NOWHERE"));
        EXPECT_TRUE(missing.carry());
        EXPECT_EQ(missing.ax, 3);
        EXPECT_FALSE(dos(with_path(ah(0x3A), "\\NEWDIR")).carry());
        EXPECT_FALSE(fs::exists(root / "NEWDIR"));

        Cpu ren = with_path(ah(0x56), "INNER.DAT");
        // The new name lies in the root and the old one in SUB, so this rename also moves the file
        // between directories.
        m->memory().write_string(linear(kBuf, 0x100), "\\RENAMED.DAT");
        ren.es = kBuf;
        ren.di = 0x100;
        EXPECT_FALSE(dos(ren).carry());
        EXPECT_EQ(host_file("RENAMED.DAT"), "inner");
        EXPECT_FALSE(dos(with_path(ah(0x41), "\\RENAMED.DAT")).carry());
        EXPECT_FALSE(fs::exists(root / "RENAMED.DAT"));
        Cpu drive = dos(ah(0x19));
        EXPECT_EQ(drive.al(), 2);
    });
}

TEST_F(Files, WorkingDirectoryTooDeepForDosGetsADriveOfItsOwn) {
    // Seven names of eight characters fit DOS's 64 bytes (\LEVEL001...\LEVEL007 and the NUL); eight do not.
    struct Case {
        int levels;
        uint8_t drive;  // the current drive, 2 = C:
    } cases[] = {{7, 2}, {8, 3}};
    for (const auto& c : cases) {
        std::string deep;
        // Builds level001/level002 and so on; the single digit limits this to nine levels.
        for (int i = 1; i <= c.levels; ++i) deep += (i > 1 ? "/" : "") + std::string("level00") + char('0' + i);
        fs::create_directories(root / deep);
        put_file(deep + "/here.txt", "here");
        config.host_cwd = (root / deep).string();
        // Drops the machine of the previous row so that run starts from the configuration just
        // set.
        m.reset();
        run([&](Machine&, Cpu&) {
            EXPECT_EQ(dos(ah(0x19)).al(), c.drive) << c.levels;
            Cpu r = open("HERE.TXT", 0);
            ASSERT_FALSE(r.carry());
            EXPECT_EQ(read_handle(r.ax, 10), "here");
            close(r.ax);
            // Even when the deep directory gets drive 3 (D:), C: must go on showing the original
            // root.
            EXPECT_FALSE(open("C:\\README.TXT", 0).carry());
        });
    }
}

TEST_F(Files, WorkingDirectoryBelowTheRootIsCurrent) {
    config.host_cwd = (root / "sub").string();
    run([&](Machine&, Cpu&) {
        Cpu cwd = ah(0x47);
        // Here drives count from 1 for A:, so 3 is C:, whereas function 19h below counts from 0
        // and reports the same drive as 2.
        cwd.set_dl(3);
        cwd.ds = kBuf;
        cwd.si = 0;
        dos(cwd);
        EXPECT_EQ(m->memory().read_string(linear(kBuf, 0)), "SUB");
        EXPECT_EQ(dos(ah(0x19)).al(), 2);
    });
}

}  // namespace
}  // namespace pc::dos::test
