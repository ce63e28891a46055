# The Debian packages (cpack -G DEB, or scripts/package): what `cmake --install` installs, under
# /usr, with their library dependencies read from the programs by dpkg-shlibdeps. The game's
# install component makes duomaze, the server's duomaze-server with its system service.
# The project has no mail address of its own; a distributor names theirs, "Name <address>".
set(DUOMAZE_MAINTAINER "The duomaze developers" CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME duomaze)
set(CPACK_PACKAGE_VENDOR "The duomaze developers")
set(CPACK_PACKAGE_CONTACT ${DUOMAZE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Each package's summary is the first line of its component's description: CPack would put one
# summary shared by both packages (CPACK_PACKAGE_DESCRIPTION_SUMMARY) before each, so that is
# left at CPack's default, which it does not use.
set(DUOMAZE_GAME_SUMMARY "two-player maze game for one keyboard")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "duomaze is a faithful port of a VGA-era PC maze game. Two people at one
keyboard lead their figures through a maze of walls to an exit, one with the
cursor keys or the numeric keypad, the other with the letter keys. Up to three
monsters wander the maze and chase the nearer player; every monster step onto a
player costs a health point, and bonus items give health back.
.
Ten levels lead from one to the next; new levels are plain text files. The
package also holds duomaze-check, which checks level files and plays them with
scripted players, duomaze-replay, which plays the game without a window from
a key script and writes traces and screenshots. duomaze-server, in a package
of its own, lets two players on two machines play one game.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(DUOMAZE_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DUOMAZE_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME duomaze)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME duomaze-server)
# Debian's section for what lives in /usr/games, game servers too.
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
# libwebsockets loads its libev plugin at run time, where dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libwebsockets-evlib-ev")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "server for duomaze's online games
duomaze-server keeps the rooms of duomaze's online games: each room keeps the
pass clock of one game and relays the two players' key presses, and writes
each game's key log. The games run on the players' machines (duomaze, or the
page in a browser).
.
The package runs it as the system service duomaze-server, under a user made
for the run, on the address and port set in /etc/default/duomaze-server
(127.0.0.1:8080 unless changed). /status and /metrics on the same port tell an
operator how it fares.")
set(CPACK_COMPONENT_GAME_DESCRIPTION "${DUOMAZE_GAME_SUMMARY}
${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
# The settings are the operator's (an upgrade keeps their changes); the maintainer scripts
# enable the service and start it where systemd runs.
set(server_debian ${CMAKE_CURRENT_LIST_DIR}/server-debian)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${server_debian}/conffiles ${server_debian}/postinst ${server_debian}/prerm
    ${server_debian}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
