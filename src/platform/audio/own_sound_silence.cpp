#include "platform/audio/own_sound_silence.h"

#include <atomic>

namespace brimlet::platform {

namespace {
std::atomic<int> holders = 0;
}

OwnSoundSilence::OwnSoundSilence() { ++holders; }

OwnSoundSilence::~OwnSoundSilence() { --holders; }

bool OwnSoundSilence::isActive() { return holders.load() > 0; }

}  // namespace brimlet::platform
