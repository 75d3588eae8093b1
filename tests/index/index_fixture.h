// Manuals in source form compiled into a test's own directory, with or without the search index.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "index/update.h"
#include "ox/compiler.h"
#include "tests/support/scratch_dir.h"

namespace oxindex::test {

// A manual with the three topics every manual has, then `topics` ("@topic label Title\ntext...").
inline std::string manual_source(const std::string& name, const std::string& topics, const std::string& index = "",
                                 const std::string& header = "") {
    return "@name " + name + "\n" + header + "@topic title Title\n " + name + "\n@topic index Index\n" +
           (index.empty() ? " {MAIN|main}\n" : index) + "@topic main Main Menu\n Menu\n" + topics;
}

inline std::string write_manual(const orvex::test::ScratchDir& dir, const std::string& file, const std::string& source) {
    const ox::CompileResult r = ox::compile_source(source);
    EXPECT_TRUE(r.ok()) << r.messages();
    const std::string path = dir / file;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
    return path;
}

inline void index(const std::vector<std::string>& paths) {
    const std::vector<std::string> problems = update_index(paths);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace oxindex::test
