/*
 * Moves the three remembered dialog values between a DialogMemory and the "Dialogs" section of an
 * INI document. Loading turns failures into an empty memory, while saving reads the file first,
 * changes the three keys in that document and writes it back, reporting what went wrong.
 */
#include "DialogMemory.h"

#include "IniValues.h"
#include "Translation.h"

#include <system_error>

namespace fs = std::filesystem;

namespace vellomar {
namespace {

constexpr std::string_view kSection = "Dialogs";
constexpr std::string_view kAddFilesFolder = "Add Files Folder";
constexpr std::string_view kAddFilesFilter = "Add Files Filter";
constexpr std::string_view kAddFolderParent = "Add Folder Parent";

} // namespace

DialogMemory ReadDialogMemory(const IniDocument& document) {
    // The values fill the struct by position, so their order must match the order of its fields.
    return {ReadIniText(document, kSection, kAddFilesFolder),
            ReadIniText(document, kSection, kAddFilesFilter),
            ReadIniText(document, kSection, kAddFolderParent)};
}

void StoreDialogMemory(IniDocument& document, const DialogMemory& memory) {
    WriteIniText(document, kSection, kAddFilesFolder, memory.AddFilesFolder);
    WriteIniText(document, kSection, kAddFilesFilter, memory.AddFilesFilter);
    WriteIniText(document, kSection, kAddFolderParent, memory.AddFolderParent);
}

DialogMemory LoadDialogMemory(const fs::path& path) {
    if (path.empty())
        return {};
    const IniFileRead read = ReadIniFile(path);
    return read.Ok ? ReadDialogMemory(read.Document) : DialogMemory();
}

IniFileResult SaveDialogMemory(const fs::path& path, const DialogMemory& memory) {
    if (path.empty())
        return {false, Tr("no folder to keep the dialogs' folders in")};
    if (const fs::path folder = path.parent_path(); !folder.empty()) {
        std::error_code error;
        // A failure to make the folder is not reported here; it shows when WriteIniFile cannot
        // create its file there.
        if (!fs::is_directory(folder, error))
            fs::create_directories(folder, error);
    }
    IniFileRead read = ReadIniFile(path);
    // A file that exists but cannot be read stops the save, since writing an empty document over
    // it would lose its other lines.
    if (!read.Ok)
        return {false, read.Message};
    StoreDialogMemory(read.Document, memory);
    return WriteIniFile(path, read.Document);
}

} // namespace vellomar
