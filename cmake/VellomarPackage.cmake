# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` puts in place, version from project(). The libraries the
# program links (Qt, libmpg123, libsndfile, TagLib...) come from
# dpkg-shlibdeps, so Depends follows the program as it links more; the
# encoder and Qt's platform plugins (only recommended by Qt's own packages,
# yet no window shows without them) are named here. The copyright file, the
# changelog and the manual page are installed by data/.
set(CPACK_PACKAGE_NAME vellomar)
set(CPACK_PACKAGE_VENDOR "Jonas Vellmar")
set(CPACK_PACKAGE_CONTACT "Jonas Vellmar <vellomar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 80 characters, as the package tools show them.
set(CPACK_PACKAGE_DESCRIPTION [[
Vellomar is a small desktop program that turns WAV recordings, and FLAC,
AIFF, Ogg Vorbis and Opus ones, into MP3 files with the LAME encoder.
Queue the files, choose bitrate, channel mode, VBR and ID3 tag settings,
and press one button: Vellomar runs the encoder once per file, moves each
file to the list of encoded ones and counts the finished files.

Title and artist tags can be taken from file names of the form
Artist - Title.wav. When so configured, a WAV file is deleted only after
its MP3 was encoded in full.]])
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lame, qt6-qpa-plugins, libqt6svg6")
# Qt's own buttons and dialogs in the user's language; the program's texts need nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
