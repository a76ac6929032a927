#!/bin/sh
# install_dependencies_test.sh SCRIPT CASE: runs the install script in one
# case of the table below, on a PATH of stand-ins for dpkg-query, apt-get,
# apt-cache, id and sudo that record how they were called, and compares its
# status, its messages and those calls with what the case expects.
set -eu
script=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir "$bin"
calls=$work/calls
: > "$calls"

build="cmake g++ make pkg-config libcli11-dev libgraphviz-dev"
lock="-q -o DPkg::Lock::Timeout=300"
installed=$build uid=0 sudo=yes debian=yes apt_status=0 unavailable= option=
status=0 out= expected_calls=
case $case_name in
  NothingMissingInstallsNothing) ;;
  InstallsOnlyTheMissingAsRoot)
    installed="cmake g++ make pkg-config"
    out="install-dependencies: installing libcli11-dev libgraphviz-dev"
    expected_calls="apt-get $lock update
apt-get $lock -y install --no-install-recommends libcli11-dev libgraphviz-dev" ;;
  UsesSudoWhenNotRoot)
    installed="cmake g++ make pkg-config libcli11-dev" uid=1000
    out="install-dependencies: installing libgraphviz-dev"
    expected_calls="sudo
apt-get $lock update
sudo
apt-get $lock -y install --no-install-recommends libgraphviz-dev" ;;
  WithoutRootOrSudoNamesThePackagesAndTheCommand)
    installed="cmake g++ make pkg-config libgraphviz-dev" uid=1000 sudo=no status=1
    out="install-dependencies: missing libcli11-dev; as root, install them with: apt-get install --no-install-recommends libcli11-dev" ;;
  OnAnotherSystemNamesThePackages)
    debian=no status=1
    out="install-dependencies: this is not a Debian or Ubuntu system; install with its package manager what the Debian packages $build hold (CMake 3.25 or newer, g++ 12 or newer)" ;;
  TestsAlsoInstallGoogleTestAndTheTestTools)
    option=--tests
    out="install-dependencies: installing libgtest-dev python3 python3-html5lib chromium man-db"
    expected_calls="apt-get $lock update
apt-get $lock -y install --no-install-recommends libgtest-dev python3 python3-html5lib chromium man-db" ;;
  LeavesOutATestToolTheArchiveLacks)
    option=--tests installed="$build libgtest-dev python3 man-db" unavailable=chromium
    out="install-dependencies: installing python3-html5lib chromium
install-dependencies: chromium is not in this system's archive: the tests that use it will be skipped"
    expected_calls="apt-get $lock update
apt-get $lock -y install --no-install-recommends python3-html5lib" ;;
  FailedInstallNamesTheCommand)
    installed="cmake g++ make pkg-config libcli11-dev" apt_status=100 status=1
    out="install-dependencies: installing libgraphviz-dev
install-dependencies: could not install libgraphviz-dev; as root, install them with: apt-get install --no-install-recommends libgraphviz-dev"
    expected_calls="apt-get $lock update" ;;
  RPackageInstallsRAndItsPackages)
    option=--r installed="$build r-cran-rcpp"
    out="install-dependencies: installing r-base-dev r-cran-testthat r-cran-adegenet r-cran-knitr r-cran-markdown"
    expected_calls="apt-get $lock update
apt-get $lock -y install --no-install-recommends r-base-dev r-cran-testthat r-cran-adegenet r-cran-knitr r-cran-markdown" ;;
  UnknownOptionIsAUsageError)
    option=--all status=2 out="usage: install-dependencies [--tests | --r]" ;;
  *) echo "no case $case_name"; exit 1 ;;
esac

cat > "$bin/id" << END
#!/bin/sh
echo $uid
END
if [ "$debian" = yes ]; then
  cat > "$bin/dpkg-query" << END
#!/bin/sh
for package in $installed; do [ "\$3" = "\$package" ] && { echo installed; exit 0; }; done
exit 1
END
  cat > "$bin/apt-get" << END
#!/bin/sh
[ "\$DEBIAN_FRONTEND" = noninteractive ] || echo "apt-get without DEBIAN_FRONTEND=noninteractive" >> "$calls"
echo "apt-get \$*" >> "$calls"
exit $apt_status
END
  cat > "$bin/apt-cache" << END
#!/bin/sh
for package in $unavailable; do [ "\$2" = "\$package" ] && exit 100; done
exit 0
END
fi
if [ "$sudo" = yes ]; then
  cat > "$bin/sudo" << END
#!/bin/sh
echo sudo >> "$calls"
exec "\$@"
END
fi
chmod +x "$bin"/*
# The real tools the script uses besides, linked after the chmod, which would
# follow the links.
for tool in env sed; do ln -s "$(command -v "$tool")" "$bin/$tool"; done

set +e
PATH=$bin MORVANTI_CHROMIUM=$work/no-chromium /bin/sh "$script" $option > "$work/out" 2>&1
got=$?
set -e
failed=0
[ "$got" -eq "$status" ] || { echo "status $got, expected $status"; failed=1; }
printf '%s' "$out" | sed '$a\' > "$work/expected_out"
[ -n "$out" ] || : > "$work/expected_out"
diff "$work/expected_out" "$work/out" || { echo "^ messages differ (< expected, > got)"; failed=1; }
printf '%s' "$expected_calls" | sed '$a\' > "$work/expected_calls"
[ -n "$expected_calls" ] || : > "$work/expected_calls"
diff "$work/expected_calls" "$calls" || { echo "^ calls differ (< expected, > got)"; failed=1; }
exit $failed
