#pragma once

namespace brimlet::platform {

// While a take records the system's sound, this program's own outputs (an
// editor playing a take, its click sounds) play silence. The system's sound
// is the monitor of the default output, which carries every stream played
// to it, ours too, and a take must not record the program itself. (Keeping
// them out by recording another output's monitor would mean rerouting the
// user's sound on their sound server, which a crash would leave behind.)
//
// One object is held for as long as system sound is recorded; outputs ask
// isActive() for every buffer they fill. (The sound server's capture also
// mutes, on the server, what our outputs had handed it before.) Any thread.
class OwnSoundSilence {
 public:
  OwnSoundSilence();
  ~OwnSoundSilence();
  OwnSoundSilence(const OwnSoundSilence&) = delete;
  OwnSoundSilence& operator=(const OwnSoundSilence&) = delete;

  // Whether any object is held now.
  static bool isActive();
};

}  // namespace brimlet::platform
