// The audio callbacks never allocate: every operator new (and, outside
// sanitizer builds, every malloc family call) made on the armed thread is
// counted while the plug-in takes MIDI of every kind and renders with it.
// Other threads (the program-change worker) are not counted: they may.

#include <gtest/gtest.h>

#include <cstdlib>

#include "midi_object_rig.h"
#include "support/counting_allocator.h"

namespace ostinar::test {
namespace {

class AudioNoAlloc : public PluginObjectRig {};

TEST_F(AudioNoAlloc, CounterSeesAnAllocationWhenOneIsMade) {
  ArmedCount armed;
  auto* p = new int(3);
  EXPECT_GE(armed.count(), 1);
  delete p;
}

TEST_F(AudioNoAlloc, ProcessEventsAndRenderNeverAllocate) {
  writeLibrary({{"Factory FACTORY", {{"Basses", {"One", "Two"}}}}});
  create();
  plugin->setParameter(699, static_cast<float>(outputJack("OUT_TRIGG_CLAVIER")));
  plugin->setParameter(660, static_cast<float>(outputJack("OUT_OSC1_SAW")));
  host.setPlaying(true);
  // Built before arming: the lists are the host's.
  MidiList notes({{0, 0x90, 60, 100}, {13, 0x90, 64, 90}, {300, 0x80, 60, 0}, {301, 0xB0, 123, 0},
                  {5000, 0x90, 70, 100}});
  MidiList controls({{0, 0xB0, 1, 90}, {0, 0xB0, 7, 100}, {0, 0xB0, 64, 127}, {0, 0xB0, 0, 1},
                     {0, 0xB0, 32, 1}, {0, 0xE0, 0, 0x50}, {0, 0xA0, 64, 50}, {0, 0xD0, 40, 0},
                     {0, 0xC0, 1, 0}, {0, 0xFA, 0, 0}, {0, 0xFC, 0, 0}, {0, 0xF8, 0, 0}, {0, 0xB0, 64, 0}});
  std::vector<float> left(4096), right(4096), inL(4096, 0.1f), inR(inL);
  float* outputs[2] = {left.data(), right.data()};
  float* inputs[2] = {inL.data(), inR.data()};
  long allocations = 0;
  for (int size : {1, 37, 44, 512, 4096}) {
    for (double tempo : {120.0, 97.0, 400.0}) {
      host.setTempo(tempo);
      host.setSamplePosition(size * 1000.0);
      ArmedCount armed;
      plugin->processEvents(notes.get());
      plugin->processEvents(controls.get());
      plugin->processReplacing(inputs, outputs, size);
      plugin->process(inputs, outputs, size);
      allocations += armed.count();
    }
  }
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace ostinar::test
