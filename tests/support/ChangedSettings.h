#pragma once

// A settings record with every field away from its default, so a value read
// into the wrong field, or not read at all, shows in a comparison.

#include "EncodeSettings.h"

namespace vellomar::testing {

inline TEncodeSettings ChangedSettings() {
    TEncodeSettings s;
    s.QualityPreset = 5; // "Custom": the other fields match no preset
    s.Bitrate = 3;
    s.Output = 0;
    s.Location = "/opt/lame/bin/lame";
    s.MP3Dir = "/music/mp3 out";
    s.WAVDir = "/music/wav";
    s.ShowLAMEWindow = true;
    s.EncodesAtOnce = MaxEncodesAtOnce(); // away from 1 wherever there are two processors
    s.KeepFolderStructure = true;
    s.SkipEncoded = true;
    s.OutputPattern = "{albumartist}/{album}/{track} - {title}";
    s.ImprovedQuality = false;
    s.PsychoAcoustics = false;
    s.CRC = true;
    s.Original = false;
    s.Copyright = true;
    s.DeleteWAVFile = true;
    s.Filters = true;
    s.ShortBlocks = true;
    s.ATHOnly = true;
    s.BlockTypeControl = false;
    s.Voice = true;
    s.SwapBytes = true;
    s.BitReservoir = true;
    s.Scalefac = true;
    s.SubBlock = true;
    s.VBR = true;
    s.VBRMethod = VBRMethodKind::MinMax;
    s.VBRQuality = 9;
    s.MinVBR = 0;
    s.MaxVBR = 12;
    s.NoVBRTag = true;
    s.ID3TitleByFileName = false;
    s.ID3Title = "Intro";
    s.ID3ArtistByFileName = false;
    s.ID3Artist = " D\xC2\xB4Oh! ";
    s.ID3Album = "Live = [loud]";
    s.ID3Year = "1999";
    s.ID3Comment = "\"quoted\"";
    s.ID3Genre = 42;
    return s;
}

} // namespace vellomar::testing
