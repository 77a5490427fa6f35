#pragma once

// The one owner of a pass of the run: its encoder and the temporary the
// encoder writes. However the pass ends (its encoder finishes, the run stops,
// a host callback throws and the run unwinds, the program's exit handler ends
// every pass) the owner stops the encoder, waits for it and removes the
// temporary unless it was published under the MP3's name. Nothing else
// removes a pass's output, and the owner never removes a file under an MP3
// name.

#include "EncoderProcess.h"
#include "OutputPublication.h"

#include <memory>
#include <string>

namespace vellomar {

class PassOwner {
public:
    // temporaryPath: the file CreateTemporaryOutput made for the pass.
    PassOwner(std::string mp3Path, std::string temporaryPath);
    ~PassOwner(); // End()
    PassOwner(const PassOwner&) = delete;
    PassOwner& operator=(const PassOwner&) = delete;

    void Adopt(std::unique_ptr<EncoderProcess> process);
    // The running encoder, or nullptr once it has ended and been let go.
    EncoderProcess* Process() const { return m_process.get(); }
    // The encoder has ended and its outcome is taken: it is let go.
    void EncoderDone() { m_process.reset(); }

    // The temporary holds the whole recording: it gets the MP3's name and
    // stays, whatever comes. A file already under the name is moved to the
    // trash first. Ended is set when the pass was ended first (its output is
    // gone): nothing may then rely on the MP3. Safe from the proof's thread.
    Publication Publish(bool& ended);
    // Asks a running encoder to stop without waiting for it.
    void RequestStop();
    // Stops the encoder (terminate, kill after the grace), waits for it and
    // removes the temporary unless published. Once only; true when removed.
    bool End();

private:
    std::string m_mp3Path;
    std::string m_temporaryPath;
    bool m_published = false;
    bool m_ended = false;
    std::unique_ptr<EncoderProcess> m_process;
};

// Ends every pass still owned, as End() does, and removes the covers given
// to their encoders; for an exit handler, where the run's own stack never
// unwinds.
void EndEveryPass();

} // namespace vellomar
