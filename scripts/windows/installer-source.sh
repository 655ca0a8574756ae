#!/usr/bin/env bash
# Writes the installer's WiX source for wixl: every file of the program's folder under
# Program Files\Zelmo, a Start-menu shortcut with the program's icon, and an entry in the
# installed programs. Uninstalling removes all of them.
# usage: scripts/windows/installer-source.sh <folder> <program folder> > <folder>/zelmo.wxs
#        wixl --arch x64 --define Version=<version> --output <msi> <folder>/zelmo.wxs
# wixl takes the sources relative to the .wxs: the program folder and zelmo.ico inside <folder>.
set -euo pipefail

folder=$1
program=$2
stage=$folder/$program

# The upgrade code names Zelmo across versions, for ever; the product code is new in each build.
upgrade_code=5B0F3E4A-9C1D-4E62-8A7B-2D4F6C8E1A35
shortcut_component=C3A1E8D2-4B6F-4F0A-9E2C-7D5B3A1F8E64

escape() {
    sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' <<<"$1"
}
# MSI identifiers: letters, digits, '_' and '.', at most 72 characters; a hash keeps them unique.
identifier() {
    printf '%s_%s' "$1" "$(sha256sum <<<"$2" | cut -c1-16)"
}

files_of() {
    local dir=$1 path
    for path in "$stage/$dir"*; do
        [ -f "$path" ] || continue
        local relative=${path#"$stage/"}
        printf '          <Component Id="%s" Guid="*" Win64="yes">\n' "$(identifier c "$relative")"
        printf '            <File Id="%s" Name="%s" Source="%s" KeyPath="yes"/>\n' \
            "$(identifier f "$relative")" "$(escape "${path##*/}")" "$(escape "$program/$relative")"
        printf '          </Component>\n'
    done
}
component_refs() {
    local path
    while read -r path; do
        printf '      <ComponentRef Id="%s"/>\n' "$(identifier c "${path#"$stage/"}")"
    done < <(find "$stage" -type f | sort)
}
subfolders() {
    local dir name
    for dir in "$stage"/*/; do
        name=$(basename "$dir")
        printf '          <Directory Id="%s" Name="%s">\n' "$(identifier d "$name")" "$(escape "$name")"
        files_of "$name/"
        printf '          </Directory>\n'
    done
}

cat <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Zelmo" Language="1033" Codepage="1252" Version="\$(var.Version)"
           Manufacturer="The Zelmo developers" UpgradeCode="$upgrade_code">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="Zelmo \$(var.Version)" Comments="Keys in a performance history, one grade per keystroke"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of Zelmo is already installed."/>
    <Media Id="1" Cabinet="zelmo.cab" EmbedCab="yes"/>
    <Icon Id="zelmo.ico" SourceFile="zelmo.ico"/>
    <Property Id="ARPPRODUCTICON" Value="zelmo.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="Zelmo">
$(files_of "")
$(subfolders)
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component Id="StartMenuShortcut" Guid="$shortcut_component" Win64="yes">
          <Shortcut Id="ZelmoShortcut" Name="Zelmo" Description="Keys in a performance history"
                    Target="[INSTALLDIR]zelmo.exe" WorkingDirectory="INSTALLDIR" Icon="zelmo.ico"/>
          <RegistryValue Root="HKLM" Key="Software\\Zelmo" Name="StartMenuShortcut" Type="integer"
                         Value="1" KeyPath="yes"/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Zelmo" Title="Zelmo" Level="1">
$(component_refs)
      <ComponentRef Id="StartMenuShortcut"/>
    </Feature>
  </Product>
</Wix>
EOF
