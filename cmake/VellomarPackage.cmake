# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` puts in place. The Qt libraries come from dpkg-shlibdeps;
# the encoder and Qt's platform plugins (only recommended by Qt's own
# packages, yet no window shows without them) are named here.
set(CPACK_PACKAGE_NAME vellomar)
set(CPACK_PACKAGE_VENDOR "Jonas Vellmar")
set(CPACK_PACKAGE_CONTACT "Jonas Vellmar <vellomar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Vellomar queues WAV files, lets you pick MP3 encoder options and ID3 tags, and runs the LAME encoder once per file.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lame, qt6-qpa-plugins")

include(CPack)
