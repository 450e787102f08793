#!/bin/sh
# Installs the Debian packages listed in packages.txt that are not installed
# yet, and says which. The machine is left as it was found otherwise: the
# services that come with the packages (ssh, tinyproxy, vsftpd) are kept from
# starting by a policy-rc.d that exists only while apt-get runs, and a
# policy-rc.d the machine had is left as it is.
set -eu
list="$(dirname "$0")/../packages.txt"
missing=""
for p in $(grep -v '^#' "$list"); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing the missing packages:$missing"
if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root (or install these packages):$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
policy=/usr/sbin/policy-rc.d
# What an earlier version of this script could leave behind on a failure.
rm -f /usr/sbin/policy-rc.d.pryx
if [ ! -e "$policy" ] && [ ! -L "$policy" ]; then
  trap 'rm -f "$policy"' EXIT
  trap 'exit 130' INT TERM HUP
  printf '#!/bin/sh\n# Written by pryx tools/install-deps.sh while it installs.\nexit 101\n' > "$policy"
  chmod 755 "$policy"
fi
apt-get update -q
apt-get install -y -q --no-install-recommends $missing
