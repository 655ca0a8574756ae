# shellcheck shell=bash
# Sourced by the scripts that fetch Debian's qt6-base source. The source comes through apt from
# the mirror and suite the machine's own Qt came from, with a source list, package lists and cache
# of the script's own, so that the machine's apt set-up stays as it is.
#   qt_source_apt <folder> <script name>   makes <folder>/apt and <folder>/source, sets apt_options
qt_source_apt() {
    local work=$1 name=$2 origin mirror suite_component suite component
    origin=$(apt-cache policy qt6-base-dev | awk '/^ \*\*\*/ { getline; print $2, $3; exit }')
    mirror=${origin% *}
    suite_component=${origin#* }
    suite=${suite_component%%/*}
    component=${suite_component#*/}
    component=${component%% *}
    if [ -z "$mirror" ] || [ "$mirror" = "$origin" ]; then
        echo "$name: cannot tell which apt mirror qt6-base-dev came from." >&2
        return 1
    fi
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"
    echo "deb-src $mirror $suite $component" >"$work/apt/sources.list"
    apt_options=(
        -o "Dir::Etc::SourceList=$work/apt/sources.list"
        -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$work/apt/lists"
        -o "Dir::Cache=$work/apt/cache"
    )
    # As root apt downloads as its own user, who cannot write into a private home's cache.
    [ "$(id -u)" -ne 0 ] || apt_options+=(-o APT::Sandbox::User=root)
}
