# Sourced by build.sh and test.sh, so that both builds use the compiler cache
# alike: CACHE_LAUNCHER holds the CMake argument that puts ccache, where the
# machine has it, in front of the compiler (empty without it).
#
# The settings travel in the launcher itself, so a later `cmake --build` by
# hand caches as the scripts do. The base folder is the checkout: paths below
# it are made relative before they are hashed, so a checkout in another folder
# finds the same entries. The sloppiness lets units built with a precompiled
# header be cached at all. A cache hit hashes every file the unit read, the
# library's precompiled header among them (some 360 MB in the Debug build):
# the inode cache hashes each file once, where hashing it again for every unit
# made a build served wholly from the cache take 6 minutes instead of 1.5.
CACHE_LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  CACHE_LAUNCHER=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$PWD;CCACHE_INODECACHE=true;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache")
fi
