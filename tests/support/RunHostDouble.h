#pragma once

// Stands in for the window during a batch run: the lists, the gauge and the
// boxes are plain members, and every call the run makes is logged in order.
// The encoder really runs (the fake one in the tests). Per WAV the fake gets
// a mode and a gate (a file it waits for before writing), so which pass
// fails, and the order in which encoders end, is fixed by the test and not
// by timing.

#include "PassOwner.h"
#include "RunQueue.h"
#include "TestVariables.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vellomar::testing {

class RunHostDouble : public IRunQueueHost {
public:
    // What the window holds.
    TEncodeSettings settings;
    std::string caption = "LAME `em!!";
    std::vector<std::string> wavs;
    // The folder each entry of `wavs` was added through, where the test
    // names one; entries past its end were added by themselves.
    std::vector<std::string> addedFolders;
    std::vector<std::string> mp3s;
    int progress = -1;
    int maximum = -1;

    // What the run did. Each call is one line: its name, then what it got,
    // files by their names ("WavAt 0", "StartEncoder a.wav 1/2",
    // "AppendMp3 a.mp3", "InformationBox <text>").
    mutable std::vector<std::string> calls;
    std::vector<std::vector<std::string>> commands; // the arguments of each encoder started
    std::vector<std::string> details;               // of each box with details
    int mostRunning = 0;                            // encoders running at the same time, at most
    std::vector<BookedFile> booked;                 // what became of each file, as the run told it
    std::map<std::string, std::string> writePathOf; // the temporary each MP3's encoder writes

    // How the fake encoder behaves: a mode per WAV ("write" when none is
    // named), or one mode per encoder started, in turn; the "gate" mode
    // waits for the file gateFor names.
    std::map<std::string, std::string> modeFor;
    std::vector<std::string> modesInTurn;
    std::map<std::string, std::string> gateFor;

    // Gates the host opens: once the first file is bookkept, the gate file
    // named is written, and the encoder waiting on it goes on. So a test
    // decides the order in which encoders end without any sleep.
    std::map<std::string, std::string> openGateWhenBooked;
    // Every progress report, in order.
    std::vector<RunProgressReport> progressReports;
    // The user presses Stop once the run reports some progress.
    bool stopOnceProgressed = false;
    // What the disk held when each file was bookkept: its line of `watched`.
    std::vector<std::string> presentWhenBooked;

    // The user closes the program once every one of these files has begun
    // to be written.
    std::vector<std::string> stopOnceWritten;
    // This WAV grows once its row is unmarked: after its proof, before its deletion.
    std::string changeWhenUnmarked;
    // ... or once the encoder of this WAV has ended, before the run has seen it end.
    std::string stopOnceEnded;
    bool stopRequested = false;

    // Files whose presence each list change logs: " [a.wav b.mp3]".
    std::vector<std::string> watched;

    // The WAV whose end the window fails to take in (EncoderEnded throws).
    std::string failWhenEnded;
    // The window fails while the run waits for its stopped encoders.
    bool failWhileStopping = false;
    // Instead of a stop, the program's exit handler ends every pass once the
    // files of stopOnceWritten are written, and the run never comes back
    // (the wait throws). presentAtExit: whether each of exitWatch was there
    // right after the handler.
    bool exitInsteadOfStop = false;
    std::vector<std::string> exitWatch;
    std::vector<bool> presentAtExit;

    // Off in the benchmark, which times the run's own work.
    bool recordCalls = true;

    // Children of this process still there (the encoders are its only ones).
    static int LiveEncoders() {
        int live = 0;
        const std::string parent = std::to_string(::getpid());
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
                continue;
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            std::string state, ppid;
            rest >> state >> ppid;
            live += ppid == parent ? 1 : 0;
        }
        return live;
    }

    // The logged calls of the kinds named, in order.
    std::vector<std::string> CallsOf(std::initializer_list<std::string_view> kinds) const {
        std::vector<std::string> lines;
        for (const std::string& line : calls) {
            const std::string_view kind = std::string_view(line).substr(0, line.find(' '));
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
                lines.push_back(line);
        }
        return lines;
    }
    // Every box shown, with its text.
    std::vector<std::string> Boxes() const {
        return CallsOf({"ErrorBox", "InformationBox", "WarningBoxWithDetails", "PlainBox"});
    }

    TEncodeSettings ReadSettings() const override {
        Log([&] { return std::string("ReadSettings"); });
        return settings;
    }
    std::string ModeCaption() const override {
        Log([&] { return std::string("ModeCaption"); });
        return caption;
    }
    int WavCount() const override {
        Log([&] { return std::string("WavCount"); });
        return static_cast<int>(wavs.size());
    }
    std::string WavAt(int index) const override {
        Log([&] { return "WavAt " + std::to_string(index); });
        return wavs.at(static_cast<std::size_t>(index));
    }
    std::string AddedFolderAt(int index) const override {
        const auto at = static_cast<std::size_t>(index);
        return at < addedFolders.size() ? addedFolders[at] : std::string();
    }
    void RemoveWavAt(int index) override {
        Log([&] { return "RemoveWavAt " + std::to_string(index) + Present(); });
        wavs.erase(wavs.begin() + index);
        if (static_cast<std::size_t>(index) < addedFolders.size())
            addedFolders.erase(addedFolders.begin() + index);
    }
    void AppendMp3(const std::string& name) override {
        Log([&] { return "AppendMp3 " + Name(name) + Present(); });
        mp3s.push_back(name);
    }
    void SetGauge(int p, int m) override {
        Log([&] { return "SetGauge " + std::to_string(p) + "/" + std::to_string(m); });
        progress = p;
        maximum = m;
    }
    void ErrorBox(const std::string& text) override {
        Log([&] { return "ErrorBox " + text; });
    }
    void InformationBox(const std::string& text) override {
        Log([&] { return "InformationBox " + text; });
    }
    void WarningBoxWithDetails(const std::string& text, const std::string& more) override {
        Log([&] { return "WarningBoxWithDetails " + text; });
        details.push_back(more);
    }
    void PlainBox(const std::string& text) override {
        Log([&] { return "PlainBox " + text; });
    }
    void RunEnding(const RunSummary& summary) override {
        Log([&] {
            return "RunEnding " + std::to_string(summary.Encoded) + "/" + std::to_string(summary.Failed);
        });
    }
    void RunProgressed(const RunProgressReport& report) override { progressReports.push_back(report); }
    void MarkWavEncoding(int index, bool encoding) override {
        Log([&] { return "MarkWavEncoding " + std::to_string(index) + (encoding ? " on" : " off"); });
        // After its proof, right before its WAV would go: a recorder writes on.
        if (!encoding && wavs.at(static_cast<std::size_t>(index)) == changeWhenUnmarked)
            std::ofstream(changeWhenUnmarked, std::ios::binary | std::ios::app) << "more";
    }
    void FileBooked(const BookedFile& file) override {
        Log([&] { return "FileBooked " + Name(file.WavPath); });
        booked.push_back(file);
        presentWhenBooked.push_back(Present());
        if (const auto gate = openGateWhenBooked.find(file.WavPath); gate != openGateWhenBooked.end())
            std::ofstream(gate->second) << "go";
    }
    bool StopRequested() const override {
        Log([&] { return std::string("StopRequested"); });
        return stopRequested;
    }

    std::unique_ptr<EncoderProcess> StartEncoder(const EncoderPass& pass,
                                                 const std::vector<std::string>& arguments,
                                                 bool showOutput) override {
        Log([&] { return "StartEncoder " + Pass(pass, showOutput); });
        commands.push_back(arguments);
        writePathOf[pass.Mp3Path] = pass.WritePath;
        ChooseFake(pass.WavPath);
        mostRunning = std::max(mostRunning, ++m_running);
        auto process = std::make_unique<EncoderProcess>(arguments, showOutput);
        m_processOf[pass.WavPath] = process.get();
        return process;
    }
    void EncoderEnded(const EncoderPass& pass) override {
        Log([&] { return "EncoderEnded " + Name(pass.WavPath); });
        --m_running;
        m_processOf.erase(pass.WavPath);
        if (!failWhenEnded.empty() && pass.WavPath == failWhenEnded)
            throw std::runtime_error("the window failed");
    }
    void WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                         const std::vector<std::intptr_t>& alsoWakeOn) override {
        // Not logged: how often the run wakes is its own business.
        if (const auto watched = m_processOf.find(stopOnceEnded);
            watched != m_processOf.end() &&
            std::find(running.begin(), running.end(), watched->second) != running.end()) {
            while (!watched->second->Poll())
                IRunQueueHost::WaitForEncoders({watched->second}, 10, {});
            stopRequested = true;
            return;
        }
        if (!stopOnceEnded.empty() &&
            std::find(calls.begin(), calls.end(), "EncoderEnded " + Name(stopOnceEnded)) != calls.end()) {
            stopRequested = true; // it ended before the run waited at all
            return;
        }
        if (stopOnceProgressed && !progressReports.empty() && progressReports.back().Fraction > 0) {
            stopRequested = true;
            return;
        }
        if (failWhileStopping && stopRequested)
            throw std::runtime_error("the window failed while stopping");
        if (exitInsteadOfStop) {
            while (!AllWritten())
                ::usleep(10 * 1000);
            EndEveryPass();
            for (const std::string& file : exitWatch)
                presentAtExit.push_back(std::filesystem::exists(file));
            throw std::runtime_error("the program ended");
        }
        if (!stopOnceWritten.empty()) {
            if (AllWritten()) {
                stopRequested = true;
                return;
            }
            milliseconds = 10; // the files grow without an encoder ending
        }
        IRunQueueHost::WaitForEncoders(running, milliseconds, alsoWakeOn);
    }

private:
    static std::string Name(const std::string& path) {
        return std::filesystem::path(path).filename().string();
    }

    static std::string Pass(const EncoderPass& pass, bool showOutput) {
        return Name(pass.WavPath) + " " + std::to_string(pass.Number) + "/" + std::to_string(pass.Count) +
               (showOutput ? " shown" : "");
    }

    // The line is made only when it is kept, so the benchmark pays nothing for it.
    template <typename MakeLine> void Log(MakeLine makeLine) const {
        if (recordCalls)
            calls.push_back(makeLine());
    }

    std::string Present() const {
        if (watched.empty())
            return {};
        std::string there;
        for (const std::string& file : watched)
            if (std::filesystem::exists(file))
                there += (there.empty() ? "" : " ") + Name(file);
        return " [" + there + "]";
    }

    // An MP3 counts as begun once its frame header is there, in the
    // temporary its encoder writes.
    bool AllWritten() const {
        return std::all_of(stopOnceWritten.begin(), stopOnceWritten.end(), [this](const std::string& file) {
            const auto begun = [](const std::string& path) {
                std::error_code error;
                return std::filesystem::file_size(path, error) >= 4 && !error;
            };
            // A pass that failed at once may have been judged, and what it
            // wrote removed, before the run first waits: bookkept counts.
            const bool booked = std::any_of(this->booked.begin(), this->booked.end(),
                                            [&file](const BookedFile& done) { return done.Mp3Path == file; });
            const auto written = writePathOf.find(file);
            return booked || (written != writePathOf.end() && (begun(written->second) || begun(file)));
        });
    }

    void ChooseFake(const std::string& wav) {
        std::string mode = "write";
        if (!modesInTurn.empty()) {
            mode = modesInTurn.front();
            modesInTurn.erase(modesInTurn.begin());
        } else if (const auto named = modeFor.find(wav); named != modeFor.end()) {
            mode = named->second;
        }
        SetTestVariable("FAKE_LAME_MODE", mode.c_str());
        if (const auto gate = gateFor.find(wav); gate != gateFor.end())
            SetTestVariable("FAKE_LAME_GATE", gate->second.c_str());
        else
            ClearTestVariable("FAKE_LAME_GATE");
    }

    int m_running = 0;
    std::map<std::string, EncoderProcess*> m_processOf; // of each encoder running
};

} // namespace vellomar::testing
