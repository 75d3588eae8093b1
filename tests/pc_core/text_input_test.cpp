// The text channel beside the keyboard: who it accepts text from, the event source that wakes its
// reader, and the order and end of what waits in it.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/text_input.h"

namespace pc {
namespace {

TEST(TextInput, AcceptsTextOnlyForAnOpenReaderThatNoHardwareInterruptHasInterrupted) {
    Machine m;
    TextInput& text = m.install<TextInput>();
    EXPECT_FALSE(text.accepting(m));  // nobody reads
    text.open(m);
    EXPECT_TRUE(text.accepting(m));

    // Inside the reader's own software interrupt (its int 16h) it is still the reader that runs;
    // inside the keyboard's hardware interrupt (where a pop-up runs) it is not.
    bool in_software = false, in_hardware = true;
    m.add_routine({0xF000, 0x0010}, "test int 16h", [&](Machine& mm, Cpu&) { in_software = text.accepting(mm); });
    m.set_vector(0x16, {0xF000, 0x0010});
    m.add_routine({0xF000, 0x0020}, "test IRQ 1", [&](Machine& mm, Cpu&) {
        in_hardware = text.accepting(mm);
        mm.out8(kPicMasterCommand, kNonSpecificEoi);
    });
    m.set_vector(Machine::irq_vector(1), {0xF000, 0x0020});
    Cpu c;
    m.interrupt(0x16, c);
    m.raise_irq(1);
    m.charge(kAccessCost);
    EXPECT_TRUE(in_software);
    EXPECT_FALSE(in_hardware);

    // Pushed text makes its source ready (a halted reader wakes); taken, in order, the source is clear.
    text.push({"\xE4\xB8\xAD", false});
    text.push({"a\rb", true});
    ASSERT_EQ(m.event_sources().size(), 1u);
    EXPECT_TRUE(m.event_sources()[0]->ready);
    EXPECT_EQ(text.take(), (TextInput::Item{"\xE4\xB8\xAD", false}));
    EXPECT_TRUE(m.event_sources()[0]->ready);
    EXPECT_EQ(text.take(), (TextInput::Item{"a\rb", true}));
    EXPECT_FALSE(m.event_sources()[0]->ready);
    EXPECT_EQ(text.take(), std::nullopt);

    // Closed, it drops what waits and takes its source away.
    text.push({"x", false});
    text.close(m);
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(text.accepting(m));
    EXPECT_TRUE(m.event_sources().empty());
}

}  // namespace
}  // namespace pc
