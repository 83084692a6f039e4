// xm: drives and times a real X window from outside, as a person waits for it. Run it under an X
// server without a window manager: it finds the program's own top-level windows by _NET_WM_PID.
// Times are seconds (ms where the key says so) of CLOCK_MONOTONIC; each command prints one line
// of key=value per measure.
//
//   xm open [--region L,T,R,B] [--dark N] [--light N] [--timeout S] [--keep] [--answer KEY]
//           -- cmd args...
//       Spawns cmd (output to $XM_LOG or /dev/null) and times, from the spawn: `map`, the first
//       map of its main window; `paint`, the first frame whose region (insets from the window's
//       edges) holds at least N dark and N light pixels (an unpainted window is black, so both
//       are needed); `answer`, its reply to a _NET_WM_PING sent after that frame; `quiet`, the
//       moment its CPU use went idle for 300 ms; and its peak memory (`hwm_kb`). A second window
//       of the program mapped before the paint (a question) ends the wait: `question` is when it
//       was drawn and answered a ping, and the exit status is 3. With --answer, a question is
//       awaited instead: once it is up, an untimed lone Ctrl and then KEY are sent to it (`sent`,
//       KEY's time); after it has gone, `done` is when the main window, painted, answers a ping.
//       The main window's paints wake the waits (damage reports), as maps do.
//   xm keys --win W [--pid P] [--minw 4] [--timeout S] [--settle MS] [--region L,T,R,B]
//           [--nofocus] [--file PATH] KEY...
//       Focuses W and sends each KEY by XTEST (ctrl+End, Next, F8, a, click:X,Y); times until a
//       damage rectangle wider than minw pixels (not the caret) arrives in the region, then until
//       a ping is answered. With --file, for a key that saves: until PATH is another file (a
//       save renames its new file over the old one once every byte is on the disk), then until
//       a ping is answered.
//   xm send --win W [--ping P] KEY...
//       Focuses W, sends the keys and waits until W (or P, when the keys close W) answers a
//       ping: untimed set-up.
//   xm dialog --pid P --main W [--timeout S] [--gone D]
//       Waits for another top-level window of P to map and answer a ping; prints its id. With
//       --gone, waits instead until the window D is no longer on the screen.
//   xm copy --win W [--timeout S] [--save FILE]
//       Owns CLIPBOARD itself, sends ctrl+a, times until painted and a ping is answered; then
//       ctrl+c: until W owns the selection, until W answers a ping again and until a full read
//       of the selection as UTF8_STRING (INCR included) has ended: then another program holds
//       all of it. --save keeps what was read. The tool's own pause between two pings is not
//       counted in any time.
//   xm serve [--timeout S] [--save FILE] -- cmd args...
//       The same read with cmd (for example xclip reading a file) as the owner: times from its
//       spawn until it owns CLIPBOARD and until the read has ended; then ends cmd.
//   xm shot --win W FILE.ppm    window contents to a PPM.
//   xm ping --win W
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static Window root;
static int damageEvent, damageError, fixesEvent, fixesError;
static Atom A_PID, A_PROTO, A_PING, A_CLIP, A_UTF8, A_INCR, A_PROP;

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static int ignoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static void waitFd(int ms) {
  struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
  poll(&p, 1, ms);
}

static long cpuTicks(int pid) {
  char path[64], buf[2048];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  char* p = strrchr(buf, ')');
  if (!p) return -1;
  long ut = 0, st = 0;
  // fields after ')': state(3) ... utime(14) stime(15)
  int field = 2;
  for (char* t = strtok(p + 1, " "); t; t = strtok(NULL, " ")) {
    ++field;
    if (field == 14) ut = atol(t);
    if (field == 15) {
      st = atol(t);
      break;
    }
  }
  return ut + st;
}

static long statusKb(int pid, const char* key) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  long v = -1;
  size_t k = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, k) == 0 && line[k] == ':') v = atol(line + k + 1);
  fclose(f);
  return v;
}

static int windowPid(Window w) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  int pid = -1;
  if (XGetWindowProperty(dpy, w, A_PID, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                         &data) == Success &&
      data && n == 1)
    pid = (int)*(unsigned long*)data;
  if (data) XFree(data);
  return pid;
}

// The largest viewable top-level (child of root) window of `pid` other than `except`, at least
// minW x minH pixels.
static Window findWindow(int pid, Window except, int minW, int minH, int* w, int* h) {
  Window r, parent, *kids = NULL;
  unsigned int n = 0;
  Window best = 0;
  long bestArea = 0;
  if (!XQueryTree(dpy, root, &r, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (kids[i] == except) continue;
    if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable) continue;
    if (a.width < minW || a.height < minH) continue;
    if (windowPid(kids[i]) != pid) continue;
    long area = (long)a.width * a.height;
    if (area > bestArea) {
      bestArea = area;
      best = kids[i];
      if (w) *w = a.width;
      if (h) *h = a.height;
    }
  }
  if (kids) XFree(kids);
  return best;
}

static int viewable(Window win) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable;
}

// Counts the dark and the light pixels of the region; 0 when the window cannot be read.
static int countPixels(Window win, int l, int t, int r, int b, long* dark, long* light) {
  XWindowAttributes a;
  *dark = *light = 0;
  if (!XGetWindowAttributes(dpy, win, &a)) return 0;
  int w = a.width - l - r, h = a.height - t - b;
  if (w <= 0 || h <= 0) return 0;
  XImage* img = XGetImage(dpy, win, l, t, w, h, AllPlanes, ZPixmap);
  if (!img) return 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      int s = ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
      if (s < 3 * 110) ++*dark;
      if (s > 3 * 200) ++*light;
    }
  XDestroyImage(img);
  return 1;
}

static unsigned long pingStamp = 1000;
static void sendPing(Window win) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = A_PROTO;
  e.xclient.format = 32;
  e.xclient.data.l[0] = A_PING;
  e.xclient.data.l[1] = ++pingStamp;
  e.xclient.data.l[2] = win;
  XSendEvent(dpy, win, False, NoEventMask, &e);
  XFlush(dpy);
}

static int isPingAnswer(XEvent* e) {
  return e->type == ClientMessage && e->xclient.message_type == A_PROTO &&
         (Atom)e->xclient.data.l[0] == A_PING && (unsigned long)e->xclient.data.l[1] == pingStamp;
}

// Waits for the answer to the last ping; the time it came, or -1 after `timeout` s. Other
// events are dropped.
static double waitPing(double timeout) {
  double end = now() + timeout;
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (isPingAnswer(&e)) return now();
    }
    double left = end - now();
    if (left <= 0) return -1;
    waitFd((int)(left * 1000) + 1);
  }
}

// Qt answers a ping as soon as it reads it, before the key events read with it are handled; a
// ping sent a little after that answer is read after them, unless the program was too slow to
// get back to its events in between. A key whose work must be finished is checked by its result
// (a paint, a file) instead. The time of the second answer less the pause before it (the pause
// is the tool's own, not the program's; it is kept in pingPause), or -1.
static double pingPause;
static double pingAfterKeys(Window win, double timeout) {
  double end = now() + timeout;
  pingPause = 0;
  sendPing(win);
  if (waitPing(timeout) < 0) return -1;
  double paused = now();
  usleep(20000);
  pingPause = now() - paused;
  sendPing(win);
  double answered = waitPing(end - now() > 0 ? end - now() : 0);
  return answered < 0 ? -1 : answered - pingPause;
}

// An option of a command: a flag (an int set to 1), or a name followed by a value read into an
// int, a long, a double, a window id, a string or a region (four ints: L,T,R,B).
enum OptionKind { FLAG, INT, LONG, DOUBLE, WINDOW, STRING, REGION };
struct Option {
  const char* name;
  enum OptionKind kind;
  void* target;
};

// Reads the options at the front of argv; the index of the first other argument (the one after
// "--" when that ends them).
static int readOptions(int argc, char** argv, const struct Option* options, int count) {
  int i = 0;
  for (; i < argc; ++i) {
    if (!strcmp(argv[i], "--")) return i + 1;
    const struct Option* o = NULL;
    for (int k = 0; k < count && !o; ++k)
      if (!strcmp(argv[i], options[k].name)) o = &options[k];
    if (!o) break;
    if (o->kind == FLAG) {
      *(int*)o->target = 1;
      continue;
    }
    if (i + 1 >= argc) break;
    const char* v = argv[++i];
    int* region = o->target;
    switch (o->kind) {
      case INT:
        *(int*)o->target = atoi(v);
        break;
      case LONG:
        *(long*)o->target = atol(v);
        break;
      case DOUBLE:
        *(double*)o->target = atof(v);
        break;
      case WINDOW:
        *(Window*)o->target = strtoul(v, NULL, 0);
        break;
      case STRING:
        *(const char**)o->target = v;
        break;
      case REGION:
        sscanf(v, "%d,%d,%d,%d", &region[0], &region[1], &region[2], &region[3]);
        break;
      case FLAG:
        break;
    }
  }
  return i;
}

#define OPTIONS(...)                             \
  const struct Option options[] = {__VA_ARGS__}; \
  int i = readOptions(argc, argv, options, (int)(sizeof options / sizeof options[0]))

static int sendKey(const char* spec) {
  if (!strncmp(spec, "click:", 6)) {
    int x = 0, y = 0;
    sscanf(spec + 6, "%d,%d", &x, &y);
    XTestFakeMotionEvent(dpy, -1, x, y, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    return 0;
  }
  char buf[128];
  snprintf(buf, sizeof buf, "%s", spec);
  KeyCode mods[4];
  int nm = 0;
  char* key = buf;
  for (char* plus; (plus = strchr(key, '+')) && plus[1];) {
    *plus = 0;
    KeySym ms = !strcasecmp(key, "ctrl")    ? XK_Control_L
                : !strcasecmp(key, "shift") ? XK_Shift_L
                : !strcasecmp(key, "alt")   ? XK_Alt_L
                                            : NoSymbol;
    if (ms == NoSymbol || nm == 4) return -1;
    mods[nm++] = XKeysymToKeycode(dpy, ms);
    key = plus + 1;
  }
  KeySym ks = XStringToKeysym(key);
  if (ks == NoSymbol) return -1;
  KeyCode kc = XKeysymToKeycode(dpy, ks);
  if (!kc) return -1;
  for (int k = 0; k < nm; ++k) XTestFakeKeyEvent(dpy, mods[k], True, 0);
  XTestFakeKeyEvent(dpy, kc, True, 0);
  XTestFakeKeyEvent(dpy, kc, False, 0);
  for (int k = nm - 1; k >= 0; --k) XTestFakeKeyEvent(dpy, mods[k], False, 0);
  XFlush(dpy);
  return 0;
}

static void focus(Window win) {
  XRaiseWindow(dpy, win);
  XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
  XSync(dpy, False);
}

// Ends a spawned program: SIGTERM to its process group, SIGKILL after two seconds.
static void endChild(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int k = 0; k < 100; ++k) {
    if (waitpid(pid, NULL, WNOHANG) == pid) return;
    usleep(20000);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, NULL, 0);
}

static pid_t spawn(char** argv) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const char* log = getenv("XM_LOG");
    int fd = open(log ? log : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    execvp(argv[0], argv);
    _exit(127);
  }
  return pid;
}

// Reads the events that came, so that the next wait sleeps until another comes; a damage
// report of `dmg` (0: none) is taken off, so that the next paint sends another.
static void drainEvents(Damage dmg) {
  while (XPending(dpy)) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (dmg && e.type == damageEvent + XDamageNotify) XDamageSubtract(dpy, dmg, None, None);
  }
}

static int cmdOpen(int argc, char** argv) {
  int region[4] = {60, 120, 60, 60}, keep = 0;
  long darkMin = 400, lightMin = 2000;
  double timeout = 120;
  const char* answerKey = NULL;
  OPTIONS({"--region", REGION, region}, {"--dark", LONG, &darkMin}, {"--light", LONG, &lightMin},
          {"--timeout", DOUBLE, &timeout}, {"--keep", FLAG, &keep},
          {"--answer", STRING, &answerKey});
  int l = region[0], t = region[1], r = region[2], b = region[3];
  if (i >= argc) return 1;
  XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
  XSync(dpy, False);
  double t0 = now();
  pid_t pid = spawn(argv + i);
  double tMap = -1, tPaint = -1, tAnswer = -1, tQuiet = -1, tQuestion = -1, tSent = -1, tDone = -1;
  Window win = 0, question = 0;
  int ww = 0, wh = 0, exited = 0;
  long dark = 0, light = 0;
  double end = t0 + timeout;
  // The main window's paints wake the waits below, as its map does: a wait is not a poll's tick.
  Damage dmg = 0;
  while (now() < end) {
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      exited = 1;
      break;
    }
    if (!win) {
      win = findWindow(pid, 0, 200, 150, &ww, &wh);
      if (win) {
        tMap = now();
        dmg = XDamageCreate(dpy, win, XDamageReportNonEmpty);
      }
    }
    if (win) {
      question = findWindow(pid, win, 20, 20, NULL, NULL);
      if (question) break;
    }
    if (win && !answerKey && countPixels(win, l, t, r, b, &dark, &light) && dark >= darkMin &&
        light >= lightMin) {
      tPaint = now();
      break;
    }
    drainEvents(dmg);
    waitFd(10);
  }
  if (tPaint >= 0) {
    sendPing(win);
    tAnswer = waitPing(end - now());
  } else if (question) {
    sendPing(question);
    tQuestion = waitPing(end - now());
    if (answerKey && tQuestion >= 0) {
      focus(question);
      // The first key from XTEST's device is answered ~10 ms later than the next ones, a wait
      // outside the program that a person's keyboard never makes: a lone Ctrl goes first,
      // untimed, while the question is read.
      sendKey("Control_L");
      sendPing(question);
      waitPing(end - now());
      tSent = now();
      sendKey(answerKey);
      while (now() < end && viewable(question)) {
        drainEvents(dmg);
        waitFd(5);
      }
      // The main window again: painted, then free.
      while (now() < end && !(countPixels(win, l, t, r, b, &dark, &light) && dark >= darkMin &&
                              light >= lightMin)) {
        drainEvents(dmg);
        waitFd(10);
      }
      sendPing(win);
      tDone = waitPing(end - now());
    }
  }
  if (dmg) XDamageDestroy(dpy, dmg);
  // CPU quiet: 300 ms with no new tick (10 ms ticks).
  if (!exited) {
    long last = cpuTicks(pid);
    double lastChange = now();
    while (now() < end && now() - lastChange < 0.3) {
      usleep(10000);
      long c = cpuTicks(pid);
      if (c != last) {
        last = c;
        lastChange = now();
      }
    }
    tQuiet = lastChange;
  }
  long hwm = exited ? -1 : statusKb(pid, "VmHWM"), rss = exited ? -1 : statusKb(pid, "VmRSS");
#define SINCE(x) ((x) < 0 ? -1 : (x)-t0)
  printf(
      "map=%.3f paint=%.3f answer=%.3f question=%.3f sent=%.3f done=%.3f quiet=%.3f "
      "hwm_kb=%ld rss_kb=%ld dark=%ld light=%ld win=0x%lx dialog=0x%lx size=%dx%d pid=%d "
      "exited=%d\n",
      SINCE(tMap), SINCE(tPaint), SINCE(tAnswer), SINCE(tQuestion), SINCE(tSent), SINCE(tDone),
      SINCE(tQuiet), hwm, rss, dark, light, win, question, ww, wh, (int)pid, exited);
#undef SINCE
  fflush(stdout);
  if (!keep && !exited) endChild(pid);
  if (answerKey) return tDone >= 0 ? 0 : 2;
  if (question) return 3;
  return tAnswer >= 0 ? 0 : 2;
}

// Drains events; returns 1 once a damage rectangle wider than minw has come.
static int reg[4] = {-1, 0, 0, 0}, regW, regH;
static int inRegion(XRectangle* a) {
  if (reg[0] < 0) return 1;
  int x0 = reg[0], y0 = reg[1], x1 = regW - reg[2], y1 = regH - reg[3];
  return a->x < x1 && a->x + a->width > x0 && a->y < y1 && a->y + a->height > y0;
}
static int drainDamage(Damage dmg, int minw, int* rw, int* rh) {
  int got = 0;
  while (XPending(dpy)) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == damageEvent + XDamageNotify) {
      XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
      if (d->area.width > minw && d->area.height > 2 && !got && inRegion(&d->area)) {
        got = 1;
        *rw = d->area.width;
        *rh = d->area.height;
      }
    }
  }
  XDamageSubtract(dpy, dmg, None, None);
  return got;
}

// No wide damage for `ms` milliseconds.
static void settleDamage(Damage dmg, int minw, int ms) {
  int rw, rh;
  for (double quietFrom = now(); now() - quietFrom < ms / 1000.0;) {
    if (drainDamage(dmg, minw, &rw, &rh)) quietFrom = now();
    waitFd(5);
  }
}

static ino_t inodeOf(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_ino : 0;
}

static int cmdKeys(int argc, char** argv) {
  Window win = 0;
  int minw = 4, pid = 0, settle = 150, nofocus = 0;
  const char* file = NULL;
  double timeout = 60;
  OPTIONS({"--win", WINDOW, &win}, {"--pid", INT, &pid}, {"--minw", INT, &minw},
          {"--timeout", DOUBLE, &timeout}, {"--settle", INT, &settle},
          {"--nofocus", FLAG, &nofocus}, {"--file", STRING, &file}, {"--region", REGION, reg});
  XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
  if (!nofocus) focus(win);
  {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, win, &a);
    regW = a.width;
    regH = a.height;
  }
  Damage dmg = XDamageCreate(dpy, win, XDamageReportRawRectangles);
  XSync(dpy, False);
  for (; i < argc; ++i) {
    settleDamage(dmg, minw, settle);
    long c0 = pid ? cpuTicks(pid) : 0;
    ino_t before = file ? inodeOf(file) : 0;
    double t0 = now();
    if (sendKey(argv[i]) != 0) {
      printf("key=%s error=badkey\n", argv[i]);
      continue;
    }
    double tPaint = -1, tFile = -1, tAns = -1, end = t0 + timeout;
    int rw = 0, rh = 0;
    if (file) {
      while (now() < end && tFile < 0) {
        ino_t ino = inodeOf(file);
        if (ino && ino != before)
          tFile = now();
        else
          usleep(500);
      }
      tAns = pingAfterKeys(win, end - now() > 1 ? end - now() : 1);
    } else {
      while (now() < end) {
        if (drainDamage(dmg, minw, &rw, &rh)) {
          tPaint = now();
          break;
        }
        waitFd(50);
      }
      // A paint comes after the key was handled: one ping tells when the window is free.
      sendPing(win);
      tAns = waitPing(end - now() > 1 ? end - now() : 1);
    }
    long c1 = pid ? cpuTicks(pid) : 0;
    printf("sent=%.6f key=%s paint_ms=%.2f file_ms=%.2f answer_ms=%.2f cpu_ms=%ld rect=%dx%d\n", t0,
           argv[i], tPaint < 0 ? -1 : (tPaint - t0) * 1e3, tFile < 0 ? -1 : (tFile - t0) * 1e3,
           tAns < 0 ? -1 : (tAns - t0) * 1e3, (c1 - c0) * 10, rw, rh);
    fflush(stdout);
  }
  return 0;
}

static int cmdSend(int argc, char** argv) {
  Window win = 0, pinged = 0;
  OPTIONS({"--win", WINDOW, &win}, {"--ping", WINDOW, &pinged});
  XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
  focus(win);
  for (; i < argc; ++i)
    if (sendKey(argv[i]) != 0) {
      printf("key=%s error=badkey\n", argv[i]);
      return 1;
    }
  XSync(dpy, False);
  return pingAfterKeys(pinged ? pinged : win, 60) < 0 ? 2 : 0;
}

static int cmdDialog(int argc, char** argv) {
  Window main = 0, gone = 0;
  int pid = 0;
  double timeout = 30;
  OPTIONS({"--main", WINDOW, &main}, {"--pid", INT, &pid}, {"--timeout", DOUBLE, &timeout},
          {"--gone", WINDOW, &gone});
  (void)i;
  XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
  double end = now() + timeout;
  if (gone) {
    while (now() < end && viewable(gone)) waitFd(5);
    return viewable(gone) ? 2 : 0;
  }
  Window found = 0;
  while (now() < end && !(found = findWindow(pid, main, 20, 20, NULL, NULL))) waitFd(10);
  if (!found) return 2;
  sendPing(found);
  if (waitPing(end - now()) < 0) return 2;
  printf("dialog=0x%lx\n", found);
  return 0;
}

// The bytes read from the clipboard, kept when they are to be saved.
static char* kept;
static long keptSize, keptRoom;
static int keeping;
static void keep(const unsigned char* data, long n) {
  if (!keeping || n <= 0) return;
  if (keptSize + n > keptRoom) {
    keptRoom = (keptSize + n) * 2;
    kept = realloc(kept, keptRoom);
  }
  memcpy(kept + keptSize, data, n);
  keptSize += n;
}

// Reads CLIPBOARD as UTF8_STRING; the bytes received, or -1.
static long readClipboard(Window me, double timeout) {
  XConvertSelection(dpy, A_CLIP, A_UTF8, A_PROP, me, CurrentTime);
  XFlush(dpy);
  double end = now() + timeout;
  long total = 0;
  int incr = 0;
  while (now() < end) {
    XEvent e;
    if (!XPending(dpy)) {
      waitFd(20);
      continue;
    }
    XNextEvent(dpy, &e);
    int ready = 0;
    if (!incr && e.type == SelectionNotify) {
      if (e.xselection.property == None) return -1;
      ready = 1;
    } else if (incr && e.type == PropertyNotify && e.xproperty.atom == A_PROP &&
               e.xproperty.state == PropertyNewValue) {
      ready = 1;
    }
    if (!ready) continue;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    // The whole property, in pieces of at most 16 MiB.
    long offset = 0;
    unsigned long got = 0;
    do {
      if (XGetWindowProperty(dpy, me, A_PROP, offset, 4 * 1024 * 1024, False, AnyPropertyType,
                             &type, &format, &n, &after, &data) != Success)
        return -1;
      if (type == A_INCR && !incr) {
        incr = 1;
        if (data) XFree(data);
        XDeleteProperty(dpy, me, A_PROP);
        XFlush(dpy);
        goto next;
      }
      got += n * (format / 8);
      offset += (n * (format / 8)) / 4;
      if (data) {
        keep(data, (long)(n * (format / 8)));
        XFree(data);
      }
    } while (after > 0);
    XDeleteProperty(dpy, me, A_PROP);
    XFlush(dpy);
    total += (long)got;
    if (!incr || got == 0) return total;
  next:;
  }
  return -1;
}

static void saveKept(const char* file) {
  if (!file) return;
  FILE* f = fopen(file, "wb");
  if (f) {
    fwrite(kept, 1, keptSize, f);
    fclose(f);
  }
}

// A window of ours owning CLIPBOARD, so that its SelectionClear tells when another owns it.
static Window ownClipboard(void) {
  XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
  Window me = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, me, PropertyChangeMask);
  XSetSelectionOwner(dpy, A_CLIP, me, CurrentTime);
  XSync(dpy, False);
  return me;
}

// The time another client took CLIPBOARD from ownClipboard's window, or -1 at `end`.
static double waitClipboardLost(double end) {
  while (now() < end) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == SelectionClear && e.xselectionclear.selection == A_CLIP) return now();
    }
    waitFd(5);
  }
  return -1;
}

static int cmdCopy(int argc, char** argv) {
  Window win = 0;
  double timeout = 60;
  const char* save = NULL;
  OPTIONS({"--win", WINDOW, &win}, {"--timeout", DOUBLE, &timeout}, {"--save", STRING, &save});
  (void)i;
  keeping = save != NULL;
  Window me = ownClipboard();
  focus(win);
  // The first key from XTEST's device makes Qt read the keymap again, which a person's keyboard
  // has long had read: a lone Ctrl goes first, untimed.
  sendKey("Control_L");
  sendPing(win);
  waitPing(timeout);
  Damage dmg = XDamageCreate(dpy, win, XDamageReportRawRectangles);
  settleDamage(dmg, 14, 400);
  int rw = 0, rh = 0;
  double t0 = now();
  sendKey("ctrl+a");
  double tSel = -1, end = t0 + timeout;
  while (now() < end) {
    if (drainDamage(dmg, 14, &rw, &rh)) {
      tSel = now();
      break;
    }
    waitFd(20);
  }
  sendPing(win);
  // No SelectionClear can come before ctrl+c: waitPing drops nothing of use.
  double tSelAns = waitPing(end - now());
  double t1 = now();
  sendKey("ctrl+c");
  // Until another program can ask for the text, then until the window is free again.
  double tOwner = waitClipboardLost(end);
  double tCopyAns = tOwner < 0 ? -1 : pingAfterKeys(win, end - now());
  double t2 = now();
  long bytes = tOwner < 0 ? -1 : readClipboard(me, end - now());
  double tRead = now();
  printf(
      "rect=%dx%d selectall_paint_ms=%.1f selectall_answer_ms=%.1f copy_answer_ms=%.1f "
      "copy_owner_ms=%.1f read_ms=%.1f copy_total_ms=%.1f bytes=%ld\n",
      rw, rh, tSel < 0 ? -1 : (tSel - t0) * 1e3, tSelAns < 0 ? -1 : (tSelAns - t0) * 1e3,
      tCopyAns < 0 ? -1 : (tCopyAns - t1) * 1e3, tOwner < 0 ? -1 : (tOwner - t1) * 1e3,
      (tRead - t2) * 1e3, (tRead - t1 - pingPause) * 1e3, bytes);
  saveKept(save);
  return bytes < 0 ? 2 : 0;
}

static int cmdServe(int argc, char** argv) {
  double timeout = 60;
  const char* save = NULL;
  OPTIONS({"--timeout", DOUBLE, &timeout}, {"--save", STRING, &save});
  if (i >= argc) return 1;
  keeping = save != NULL;
  Window me = ownClipboard();
  double t1 = now(), end = t1 + timeout;
  pid_t pid = spawn(argv + i);
  double tOwner = waitClipboardLost(end);
  double t2 = now();
  long bytes = tOwner < 0 ? -1 : readClipboard(me, end - now());
  double tRead = now();
  printf("owner_ms=%.1f read_ms=%.1f total_ms=%.1f bytes=%ld\n",
         tOwner < 0 ? -1 : (tOwner - t1) * 1e3, (tRead - t2) * 1e3, (tRead - t1) * 1e3, bytes);
  fflush(stdout);
  endChild(pid);
  saveKept(save);
  return bytes < 0 ? 2 : 0;
}

static int cmdShot(int argc, char** argv) {
  Window win = 0;
  OPTIONS({"--win", WINDOW, &win});
  const char* file = i < argc ? argv[i] : NULL;
  XWindowAttributes a;
  if (!file || !XGetWindowAttributes(dpy, win, &a)) return 1;
  XImage* img = XGetImage(dpy, win, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  FILE* f = img ? fopen(file, "wb") : NULL;
  if (!f) return 1;
  fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      fputc((p >> 16) & 255, f);
      fputc((p >> 8) & 255, f);
      fputc(p & 255, f);
    }
  fclose(f);
  XDestroyImage(img);
  return 0;
}

static int cmdPing(int argc, char** argv) {
  Window win = 0;
  OPTIONS({"--win", WINDOW, &win});
  (void)i;
  XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
  double t0 = now();
  sendPing(win);
  double t = waitPing(30);
  printf("ping_ms=%.2f\n", t < 0 ? -1 : (t - t0) * 1e3);
  return t < 0 ? 2 : 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  XSetErrorHandler(ignoreErrors);
  root = DefaultRootWindow(dpy);
  XDamageQueryExtension(dpy, &damageEvent, &damageError);
  XFixesQueryExtension(dpy, &fixesEvent, &fixesError);
  A_PID = XInternAtom(dpy, "_NET_WM_PID", False);
  A_PROTO = XInternAtom(dpy, "WM_PROTOCOLS", False);
  A_PING = XInternAtom(dpy, "_NET_WM_PING", False);
  A_CLIP = XInternAtom(dpy, "CLIPBOARD", False);
  A_UTF8 = XInternAtom(dpy, "UTF8_STRING", False);
  A_INCR = XInternAtom(dpy, "INCR", False);
  A_PROP = XInternAtom(dpy, "XM_CLIP", False);
  if (!strcmp(argv[1], "open")) return cmdOpen(argc - 2, argv + 2);
  if (!strcmp(argv[1], "keys")) return cmdKeys(argc - 2, argv + 2);
  if (!strcmp(argv[1], "send")) return cmdSend(argc - 2, argv + 2);
  if (!strcmp(argv[1], "dialog")) return cmdDialog(argc - 2, argv + 2);
  if (!strcmp(argv[1], "copy")) return cmdCopy(argc - 2, argv + 2);
  if (!strcmp(argv[1], "serve")) return cmdServe(argc - 2, argv + 2);
  if (!strcmp(argv[1], "shot")) return cmdShot(argc - 2, argv + 2);
  if (!strcmp(argv[1], "ping")) return cmdPing(argc - 2, argv + 2);
  return 1;
}
