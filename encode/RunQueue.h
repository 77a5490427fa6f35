#pragma once

// The batch run behind the start button: encodes every WAV of the queue,
// first entry first, moving each from the WAV queue to the MP3 list while
// the gauge counts. The window implements IRunQueueHost; tests answer it
// with a double.

#include "EncodeMessages.h"
#include "EncodeSettings.h"
#include "EncoderProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace vellomar {

// Which file a pass encodes, for whatever shows the encoder's progress.
struct EncoderPass {
    std::string WavPath;
    int Number = 0; // 1-based position of this pass in the run
    int Count = 0;  // passes in the run
};

class IRunQueueHost {
public:
    virtual ~IRunQueueHost() = default;

    virtual TEncodeSettings ReadSettings() const = 0;
    // The start button's caption without accelerator marks.
    virtual std::string ModeCaption() const = 0;

    virtual int WavCount() const = 0;
    virtual std::string WavAt(int index) const = 0;
    virtual void RemoveFirstWav() = 0;                   // and redraw at once
    virtual void AppendMp3(const std::string& name) = 0; // and redraw at once
    virtual void SetGauge(int progress, int maximum) = 0;

    virtual void ErrorBox(const std::string& text) = 0;
    virtual void InformationBox(const std::string& text) = 0;
    // An information box whose details (shown on request) hold more lines.
    virtual void InformationBoxWithDetails(const std::string& text, const std::string& details) = 0;
    virtual void PlainBox(const std::string& text) = 0; // application title as caption

    // Starts the encoder and waits for it; showOutput is "Show LAME Window".
    // The encoder's last output line comes back in the outcome either way.
    virtual EncoderOutcome RunEncoder(const EncoderPass& pass, const std::vector<std::string>& arguments,
                                      bool showOutput) = 0;

    // The user asked to stop the run (the program is closing): the running
    // encoder has been stopped and no further pass may start.
    virtual bool StopRequested() const { return false; }

    // With "Encodes at once" above 1 the run starts encoders without waiting
    // for them (RunEncoder is not used then). StartEncoder's output goes
    // where RunEncoder's would, each pass in a block of its own, and
    // EncoderEnded closes that block.
    virtual std::unique_ptr<EncoderProcess>
    StartEncoder(const EncoderPass& pass, const std::vector<std::string>& arguments, bool showOutput);
    virtual void EncoderEnded(const EncoderPass& pass);
    // Blocks until one of the running encoders has output or has ended, or
    // `milliseconds` have passed (-1: no limit). A window keeps painting
    // meanwhile and takes a close request.
    virtual void WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds);
};

// A WAV is deleted only when the MP3 at its output path was written by its
// own pass and holds MP3 data; no pass overwrites an MP3 of an earlier pass
// of the same run; a failed pass removes what it wrote and says why in the
// closing notice.
// With "Encodes at once" K above 1, up to K encoders run on the first
// entries not yet started; the lists, the gauge, deletions and the closing
// notice still follow queue order: a pass that ends early waits for every
// pass before it.
void RunQueue(IRunQueueHost& host);

} // namespace vellomar
