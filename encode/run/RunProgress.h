#pragma once

// How far a run has come, measured in audio, and how long it still needs.
// Every file weighs its recording's length, so a two-hour file is most of a
// run and a one-second file little; a file whose length is unknown weighs as
// the average of the known ones (one unit each where none is known). A
// running file counts with the share its encoder reports, a file the run has
// gone through (encoded or failed) counts whole, a file that is no work (a
// second entry of a file, one already encoded) weighs nothing, and the
// fraction never goes back, not even on a stop. The time left is the audio
// still to encode at the pace of this run (audio encoded per second of
// encoding), told once a few seconds of encoding allow an estimate; it
// follows a changed estimate gradually, so it counts down steadily instead of
// jumping with every report.

#include <cstddef>
#include <optional>
#include <vector>

namespace vellomar {

// What the window shows of a run's progress beside its count of files.
struct RunProgressReport {
    double Fraction = 0;               // of the run's audio, 0 to 1
    std::optional<double> SecondsLeft; // once it can be told
};

class RunProgress {
public:
    // No time left is told before this much time of encoding.
    static constexpr double kSettleSeconds = 3.0;
    // How quickly the time left told follows a changed estimate: about two
    // thirds of the way in this many seconds. Between reports it counts down.
    static constexpr double kSteadySeconds = 5.0;

    // lengths: each file's recording length in seconds, in run order; none
    // (or not above 0) where it is not known.
    explicit RunProgress(const std::vector<std::optional<double>>& lengths = {});

    double Weight(std::size_t file) const { return m_files.at(file).Weight; }

    // The file's encoder reports `share` (0 to 1) done; less than before is ignored.
    void Advance(std::size_t file, double share);
    // The run has gone through the file: it counts whole. encoded: its audio
    // was encoded (a file refused or failed before its end adds nothing to
    // the pace the time left is worked out from).
    void GoneThrough(std::size_t file, bool encoded);
    // Whether the file is work for this run: a second entry of a file, or a
    // file whose MP3 is expected to be there already, is not; one found not
    // encoded after all is again. A file the run has gone through stays as it is.
    void SetWork(std::size_t file, bool work);
    // The run was stopped: the fraction stays where the work stood (the files
    // being encoded will be encoded again), and no time left is told.
    void Stop();

    double Fraction() const;
    // The time left after `encodingSeconds` of encoding (time during which an
    // encoder ran): none before kSettleSeconds or while no audio has been
    // encoded. Call with the time going forward.
    std::optional<double> SecondsLeft(double encodingSeconds);

    RunProgressReport Report(double encodingSeconds) { return {Fraction(), SecondsLeft(encodingSeconds)}; }

private:
    struct File {
        double Weight = 0;
        double Share = 0; // of it done
        bool Through = false;
        bool Work = true; // its weight is in the total
    };

    std::vector<File> m_files;
    double m_total = 0;           // every file's weight
    double m_done = 0;            // weight done, files gone through whole
    double m_encoded = 0;         // weight the encoders have actually done: the pace
    mutable double m_highest = 0; // the fraction told: it never goes back
    bool m_stopped = false;
    std::size_t m_through = 0; // files gone through
    std::optional<double> m_toldLeft;
    double m_toldAt = 0;
};

} // namespace vellomar
