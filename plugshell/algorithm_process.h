#pragma once

// Plugshell's real-time callback: for each algorithm instance of the batch
// the AAX host hands it, passes the input through (master bypass), writes
// silence (no hosted plug-in, or its state being set), or lets the fake
// host render one block. Every output channel of an instance is written in
// every case, the stems included: a host's buffers may hold anything.

namespace ostinar {

void Plugshell_AlgorithmProcessFunction(void* const instancesBegin[], const void* instancesEnd);

// Zeroes `frames` samples of output channels `from` up to the last one.
void SilenceOutputs(float* const* outputs, int from, int frames);

}  // namespace ostinar
