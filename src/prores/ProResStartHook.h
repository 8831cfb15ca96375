#pragma once

// A routine every worker thread of the decoder's or the encoder's pool calls
// once when it starts.
using ProResStartHook = void (*)();
