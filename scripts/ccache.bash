# Sourced by the legs that compile the same sources with the same flags more than once (the
# mutation leg's copies of the tree and the build after each plant is undone, the downloads'
# dynamic and static programs): a build they configure with "${ccache_launcher[@]}" compiles
# through ccache, with one cache for all of them in build/ccache, so a fresh clone starts cold.
# ccache hashes the compiler, every flag and the preprocessed source (or the source and every
# header it read), so a hit is the object that very compile gives, never an older one; where the
# flags differ (-Werror, -O0, a sanitizer) nothing is shared. Paths under the tree are hashed
# relative to the build directory (CCACHE_BASEDIR), so that copies of the tree under build/
# share their objects. The settings are part of the launcher, so a later cmake --build of the
# same folder uses the same cache. Debian package: ccache.
ccache_launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER:STRING=env;CCACHE_DIR=$PWD/build/ccache;CCACHE_BASEDIR=$PWD;ccache")
