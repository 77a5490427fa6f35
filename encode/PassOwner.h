#pragma once

// The one owner of a pass of the run: its encoder and the MP3 it writes.
// However the pass ends (its encoder finishes, the run stops, a host callback
// throws and the run unwinds, the program's exit handler ends every pass) the
// owner stops the encoder, waits for it and removes the MP3 the pass wrote
// unless that MP3 was proven whole. Nothing else removes a pass's output.

#include "EncoderProcess.h"
#include "OutputFile.h"

#include <memory>
#include <string>

namespace vellomar {

class PassOwner {
public:
    // before: the output file just after OpenOutput; created: OpenOutput made it.
    PassOwner(std::string mp3Path, std::string sourcePath, const FileStamp& before, bool created);
    ~PassOwner(); // End()
    PassOwner(const PassOwner&) = delete;
    PassOwner& operator=(const PassOwner&) = delete;

    void Adopt(std::unique_ptr<EncoderProcess> process);
    // The running encoder, or nullptr once it has ended and been let go.
    EncoderProcess* Process() const { return m_process.get(); }
    // The encoder has ended and its outcome is taken: it is let go.
    void EncoderDone() { m_process.reset(); }

    // The MP3 holds the whole recording: it stays, whatever comes. False
    // when the pass was ended first (its MP3 is gone): nothing may then rely
    // on the MP3. Safe from the proof's thread.
    bool Keep();
    // Asks a running encoder to stop without waiting for it.
    void RequestStop();
    // Stops the encoder (terminate, kill after the grace), waits for it and
    // removes what the pass wrote unless kept. Once only; true when the MP3
    // was removed.
    bool End();

private:
    std::string m_mp3Path;
    std::string m_sourcePath;
    FileStamp m_before;
    bool m_created;
    bool m_kept = false;
    bool m_ended = false;
    std::unique_ptr<EncoderProcess> m_process;
};

// Ends every pass still owned, as End() does; for an exit handler, where the
// run's own stack never unwinds.
void EndEveryPass();

} // namespace vellomar
