/*
 * Builds a list of named settings records for tests that loop over encoder modes. Each entry
 * starts from a fresh default record and applies one small change to it, so a failure under a name
 * points to that change. The list is built anew on every call and belongs to the caller.
 */
#pragma once

// The encoder modes the settings page can set, one setting (or a telling
// pair) changed from the defaults at a time: each bitrate, each channel
// mode, each VBR quality with and without its tag, minimum/maximum VBR and
// every check box that reaches the command line. For tests and
// measurements that must hold in every mode.

#include "EncodeSettings.h"

#include <string>
#include <vector>

namespace vellomar::testing {

// The name is a label for test output; only Settings describes the mode.
struct LameMode {
    std::string Name;
    TEncodeSettings Settings;
};

// Passing false keeps only the first and last constant bitrates, for callers to whom each mode is
// costly. All other modes stay.
inline std::vector<LameMode> LameModes(bool allBitrates = true) {
    std::vector<LameMode> modes;
    // The record is made inside the helper, so a change made for one mode cannot leak into the
    // next.
    const auto add = [&modes](std::string name, auto change) {
        TEncodeSettings settings;
        change(settings);
        modes.push_back({std::move(name), settings});
    };
    add("default", [](TEncodeSettings&) {});
    // The loops run over row numbers and take the shown value from a lookup, so a row added to a
    // table brings its own mode.
    for (int row = 0; row < kBitrateRows; ++row)
        if (allBitrates || row == 0 || row == kBitrateRows - 1)
            add("CBR " + std::string(BitrateValue(row)), [row](TEncodeSettings& s) { s.Bitrate = row; });
    for (int row = 0; row < kOutputRows; ++row)
        add(std::string(OutputShown(row)), [row](TEncodeSettings& s) { s.Output = row; });
    // Sets two fields because the pair is the point: the first output row together with the lowest
    // bitrate.
    add("Mono 32", [](TEncodeSettings& s) {
        s.Output = 0;
        s.Bitrate = 0;
    });
    // Gives two modes per quality row, one for each value of the tag flag.
    for (int row = 0; row < kVBRQualityRows; ++row)
        for (const bool noTag : {false, true})
            add("VBR -V " + std::string(VBRQualityDigit(row)) + (noTag ? " no tag" : ""),
                [row, noTag](TEncodeSettings& s) {
                    s.VBR = true;
                    s.VBRQuality = row;
                    s.NoVBRTag = noTag;
                });
    add("VBR 32-320", [](TEncodeSettings& s) {
        s.VBR = true;
        s.VBRMethod = VBRMethodKind::MinMax;
        // The limits are row numbers in the bitrate table, not bitrates: row 0 is the 32 in the
        // name and the last row the 320.
        s.MinVBR = 0;
        s.MaxVBR = kBitrateRows - 1;
    });
    add("VBR 32-48 mono no tag", [](TEncodeSettings& s) {
        s.VBR = true;
        s.VBRMethod = VBRMethodKind::MinMax;
        s.MinVBR = 0;
        s.MaxVBR = 2;
        s.Output = 0;
        s.NoVBRTag = true;
    });
    // Neither VBR method is selected although VBR is on, a state the record can hold and the
    // command line has to cope with.
    add("VBR, no method", [](TEncodeSettings& s) {
        s.VBR = true;
        s.VBRMethod = VBRMethodKind::None;
    });
    // This switch and psycho-acoustics are on by default, so the telling change is to turn them
    // off.
    add("no improved quality", [](TEncodeSettings& s) { s.ImprovedQuality = false; });
    add("no psycho-acoustics", [](TEncodeSettings& s) { s.PsychoAcoustics = false; });
    add("CRC", [](TEncodeSettings& s) { s.CRC = true; });
    add("not original, copyright", [](TEncodeSettings& s) {
        s.Original = false;
        s.Copyright = true;
    });
    add("ATH only", [](TEncodeSettings& s) { s.ATHOnly = true; });
    // Filters set to true turns the filters off, as its key Disable All Filters says; ShortBlocks
    // and BitReservoir work the same way.
    add("filters off", [](TEncodeSettings& s) { s.Filters = true; });
    add("filters off, 32", [](TEncodeSettings& s) {
        s.Filters = true;
        s.Bitrate = 0;
    });
    add("no short blocks", [](TEncodeSettings& s) { s.ShortBlocks = true; });
    add("no block type control", [](TEncodeSettings& s) { s.BlockTypeControl = false; });
    add("scalefac", [](TEncodeSettings& s) { s.Scalefac = true; });
    add("sub-block", [](TEncodeSettings& s) { s.SubBlock = true; });
    add("no bit reservoir", [](TEncodeSettings& s) { s.BitReservoir = true; });
    add("swap bytes", [](TEncodeSettings& s) { s.SwapBytes = true; });
    add("voice", [](TEncodeSettings& s) { s.Voice = true; });
    return modes;
}

} // namespace vellomar::testing
