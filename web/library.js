// The page's side of the two calls that suspend a program (Asyncify): the
// instance's Module carries palmtopWait and palmtopExec (web/page/palmtop.js).
mergeInto(LibraryManager.library, {
  palmtop_wait__deps: ['$Asyncify'],
  palmtop_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      var later = Module['palmtopWait'](milliseconds);
      if (later) later.then(function () { wakeUp(0); }); else wakeUp(0);
    });
  },
  palmtop_exec__deps: ['$Asyncify'],
  palmtop_exec: function (program, args, length) {
    return Asyncify.handleSleep(function (wakeUp) {
      var name = UTF8ToString(program);
      var packed = HEAPU8.slice(args, args + length);
      Module['palmtopExec'](name, packed).then(wakeUp);
    });
  },
});
