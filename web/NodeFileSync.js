// The headless runner's fsync under node. With Asyncify, emscripten's own fd_sync asks the mount
// of the file for a sync, which the machine's files (NODERAWFS) do not have: the run ended with
// a TypeError where it makes a written trace durable. Node syncs the descriptor itself.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$FS'],
  fd_sync: function (fd) {
    var stream = FS.getStream(fd);
    if (!stream) {
      return {{{ cDefine('EBADF') }}};
    }
    try {
      require('fs').fsyncSync(stream.nfd);
      return 0;
    } catch (error) {
      return {{{ cDefine('EIO') }}};
    }
  },
});
