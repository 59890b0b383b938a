/*
 * Turns the command line into Options, going argument by argument and returning the first error as
 * a message. Flags set fields directly. Options with a value take the next argument, and the
 * robot, config, set and axes options go through one Settings object built on the configuration's
 * machine and table size. After the loop, the card options are checked against --devices and
 * defaults are filled in. At least one thing to serve is required, and Settings::Finish gives the
 * last check.
 */
#include "options.h"

#include <cstdlib>

#include "settings.h"

namespace qmcsim {

// main prints this for --help, followed by the robot preset names.
const char kUsage[] =
    "usage: qmcsim [options]\n"
    "A simulated motion controller: answers the controller protocol (Modbus TCP,\n"
    "functions 72/73 and the standard functions 1/3/5/6/15/16) on the addresses given.\n"
    "\n"
    "  --listen ADDR:PORT   serve Modbus TCP on this IPv4 address and port (repeatable);\n"
    "                       port 0 lets the system choose; the chosen port is printed as\n"
    "                       \"listening on ADDR:PORT\". Port 502 needs the privilege to bind it.\n"
    "  --serial             serve Modbus RTU on a new pseudo-terminal; its slave side is\n"
    "                       printed as \"serial on /dev/pts/N\" (open that as the serial port)\n"
    "  --serial-link PATH   also make PATH a symbolic link to that slave (implies --serial)\n"
    "  --discovery ADDR[:PORT]  answer the UDP query \"Get IPAddr\" as the controller at ADDR\n"
    "                       (port 502 by default; repeatable, e.g. 127.0.0.2 and 127.0.0.3)\n"
    "  --broadcast ADDR     the responders also hear queries sent to this broadcast address\n"
    "                       (e.g. 127.255.255.255)\n"
    "  --silent-discovery   responders count queries but do not answer\n"
    "  --local-manager PATH serve the local real-time manager on the Unix-domain socket PATH\n"
    "                       (little-endian i32 command in, i32 answer out)\n"
    "  --devices DIR        serve simulated devices in DIR, one socket each (pci0, pcie0,\n"
    "                       local0): the library finds them with QUELVO_DEVICE_DIR=DIR and\n"
    "                       opens them as \"PCI1\", \"PCIE1\", \"LOCAL\"; with none of the\n"
    "                       three below, one PCI card and a local controller\n"
    "  --pci N              N PCI cards (0 to 16) in the --devices folder\n"
    "  --pcie N             N PCIe cards (0 to 16) in the --devices folder\n"
    "  --local              a local real-time controller device in the --devices folder\n"
    "  --robot SPEC         add a robot: a preset name (listed below; scara4: FRAME 1,\n"
    "                       joints 0-3, virtual axes 4-7, parameters at TABLE(100);\n"
    "                       each further preset takes the next free axes and TABLE block)\n"
    "                       or the settings of one robot, \"key=value;key=value...\"\n"
    "                       (see below). Repeatable.\n"
    "  --config FILE        read settings from FILE: one key = value per line, '#' starts a\n"
    "                       comment, a line \"[robot]\" starts the settings of one robot\n"
    "  --set KEY=VALUE      one setting; robot keys change the last robot given\n"
    "  --axes N             axis count reported by the controller (default 16)\n"
    "  --unit N             Modbus unit address it answers besides 254 (default 1)\n"
    "  --buffer BYTES       size of the command buffer (default 256)\n"
    "  --autoup-ms MS       period of the 400 pushes after IFAUTOUP_PORT=1 (default 1000)\n"
    "  --still              axes do not move\n"
    "  --verbose            print the log of requests on stderr when it stops\n"
    "  --help               this text\n"
    "\n"
    "Robot keys: preset=NAME (first in its robot), frame=N, joints=a,b,...,\n"
    "  virtuals=a,b,..., connect=frame|reframe, table=I (first TABLE index of the 32\n"
    "  FRAME parameters; by default the next free block from 100), params=p0,p1,...,\n"
    "  param.K=v. In a [robot] section or a --robot they describe that robot: a preset\n"
    "  with changes, or a robot of its own, which needs frame= and joints=. Elsewhere\n"
    "  preset= adds a robot and the other robot keys change the last robot given (the\n"
    "  default one when none was given). Machine keys, anywhere: axes=N, moving=0|1,\n"
    "  units.AXIS=v, motion.AXIS=offset,amplitude,period_s[,phase_rad] (a slow sine).\n"
    "A robot's FRAME and joint count are those of a preset; robots share no axis and\n"
    "no TABLE entry; every axis named is below the axis count. Settings that break\n"
    "this are refused (exit status 2) with where they were given and the key.\n"
    "Without --robot or robots in a config file the controller has the scara4 robot.\n"
    "It runs until SIGINT, SIGTERM or SIGHUP (removing its --serial-link); SIGUSR1\n"
    "toggles silence (no request is answered; it prints \"silent\", then \"left a\n"
    "request unanswered\" at the first one).\n";

namespace {

// Parses base 10 over the whole string and checks the result against [lo, hi]. "", "80x" and a
// port of "70000" all fail, and a value that overflows strtol falls outside any of the bounds used
// here.
bool ParseInt(const std::string &s, long lo, long hi, long &out) {
  char *end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0' && out >= lo && out <= hi;
}

}  // namespace

std::string ParseOptions(int argc, const char *const *argv, Options &out) {
  Config &cfg = out.config;
  // This is set before the loop, so a later --autoup-ms overrides it.
  cfg.autoup_period_ms = 1000;
  Settings settings(cfg.machine, cfg.table_size);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the value and moves past it; returns false when none is left.
    auto value = [&](std::string &v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v, err;
    long n = 0;
    // Flags take no value and may be given more than once.
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--verbose") {
      out.verbose = true;
    } else if (a == "--serial") {
      out.serial = true;
    } else if (a == "--silent-discovery") {
      out.discovery_silent = true;
    } else if (a == "--local") {
      out.local_device = true;
    } else if (a == "--still") {
      cfg.machine.moving = false;
    } else if (!(a == "--listen" || a == "--robot" || a == "--config" || a == "--set" || a == "--axes" ||
                 a == "--unit" || a == "--buffer" || a == "--autoup-ms" || a == "--serial-link" ||
                 a == "--discovery" || a == "--broadcast" || a == "--local-manager" || a == "--devices" ||
                 a == "--pci" || a == "--pcie")) {
      // Anything that is neither a flag nor in this list of value options ends parsing.
      return "unknown option " + a;
    } else if (!value(v)) {
      // For example, "--pci" as the last argument fails here.
      return a + " needs a value";
    } else if (a == "--listen") {
      size_t colon = v.rfind(':');
      if (colon == std::string::npos || !ParseInt(v.substr(colon + 1), 0, 65535, n))
        return "--listen takes ADDR:PORT with a port 0 to 65535";
      out.listen.emplace_back(v.substr(0, colon), static_cast<uint16_t>(n));
    } else if (a == "--serial-link") {
      out.serial = true;
      out.serial_link = v;
    } else if (a == "--discovery") {
      size_t colon = v.rfind(':');
      // Without a colon the port stays 502, and substr(0, npos) keeps the whole value as the
      // address.
      n = 502;
      if (colon != std::string::npos && !ParseInt(v.substr(colon + 1), 0, 65535, n))
        return "--discovery takes ADDR[:PORT] with a port 0 to 65535";
      out.discovery.emplace_back(v.substr(0, colon), static_cast<uint16_t>(n));
    } else if (a == "--local-manager") {
      out.local_manager = v;
    } else if (a == "--devices") {
      out.devices = v;
    } else if (a == "--pci" || a == "--pcie") {
      // The following line assigns through a conditional to whichever of the two counts the option
      // names.
      if (!ParseInt(v, 0, 16, n)) return a + " takes a number of cards from 0 to 16";
      (a == "--pci" ? out.pci_cards : out.pcie_cards) = static_cast<int>(n);
    } else if (a == "--broadcast") {
      out.broadcast = v;
    } else if (a == "--robot" || a == "--config" || a == "--set" || a == "--axes") {
      // These name where they were given themselves.
      const size_t eq = v.find('=');
      // --set splits at the first '=', so the key cannot contain one but the value can.
      if (a == "--set" && eq == std::string::npos) return "--set takes KEY=VALUE";
      // --axes is applied as the machine key axes, and each call gets the option and its value as
      // the source text for its errors.
      err = a == "--robot"    ? settings.AddRobot(v, a + " " + v)
            : a == "--config" ? settings.LoadFile(v)
            : a == "--set"    ? settings.Apply(v.substr(0, eq), v.substr(eq + 1), a + " " + v)
                              : settings.Apply("axes", v, a + " " + v);
      if (!err.empty()) return err;
    } else if (a == "--unit") {
      // Unit 0 is refused.
      if (!ParseInt(v, 1, 255, n)) return "--unit takes 1 to 255";
      cfg.unit = static_cast<uint8_t>(n);
    } else if (a == "--buffer") {
      // 1 << 20 is the 1048576 given in the message.
      if (!ParseInt(v, 0, 1 << 20, n)) return "--buffer takes 0 to 1048576";
      cfg.command_capacity = static_cast<int>(n);
    } else if (a == "--autoup-ms") {
      if (!ParseInt(v, 0, 3600000, n)) return "--autoup-ms takes 0 to 3600000";
      cfg.autoup_period_ms = static_cast<int>(n);
    }
    if (!err.empty()) return a + ": " + err;
  }
  // Returning here lets --help stand alone, since the checks below would report nothing to serve.
  if (out.help) return "";
  // Card counts and --local have no effect without a folder, so giving them alone is an error.
  if (out.devices.empty() && (out.pci_cards || out.pcie_cards || out.local_device))
    return "--pci, --pcie and --local need --devices DIR";
  // --devices alone means one PCI card and a local controller device.
  if (!out.devices.empty() && !out.pci_cards && !out.pcie_cards && !out.local_device) {
    out.pci_cards = 1;
    out.local_device = true;
  }
  // Every front end is optional, but at least one must be asked for, or the program would only
  // wait for signals.
  if (out.listen.empty() && !out.serial && out.discovery.empty() && out.local_manager.empty() && out.devices.empty())
    return "nothing to serve: give --listen ADDR:PORT, --serial, --discovery ADDR, --local-manager PATH or "
           "--devices DIR";
  // Robot and machine settings are checked once all have been given, and that result becomes the
  // function's.
  return settings.Finish();
}

}  // namespace qmcsim
