#!/usr/bin/env bash
# Makes the sidecars that other photo managers leave beside pictures, with exiftool
# (libimage-exiftool-perl) from the properties those programs document; see README.md.
# Run from this directory: bash make-fixtures.sh
set -euo pipefail
rm -f darktable.xmp digikam.xmp lightroom.xmp

# darktable: its edit history (a sequence of structures), rating, tags and the raw file.
exiftool -config darktable.config -q -o darktable.xmp \
  -XMP-x:XMPToolkit='XMP Core 4.4.0-Exiv2' \
  -XMP-xmp:Rating=3 -XMP-xmpMM:PreservedFileName='IMG_0042.CR2' \
  -XMP-darktable:xmp_version=5 -XMP-darktable:raw_params=0 \
  -XMP-darktable:auto_presets_applied=1 -XMP-darktable:history_end=2 \
  -XMP-darktable:iop_order_version=3 \
  '-XMP-darktable:history={num=0,operation=exposure,enabled=1,modversion=6,params=0000000000000000cdcc4c3e,multi_name=,multi_priority=0,blendop_version=11,blendop_params=gz12eJxjYGBgkGAAgRNODESDBnsIHll8ANNSGQM=}' \
  '-XMP-darktable:history+={num=1,operation=colorbalancergb,enabled=1,modversion=5,params=gz02eJxjYGgwRNEACbsMTg==,multi_name=Вечер,multi_priority=0,blendop_version=11,blendop_params=gz12eJxjYGBgkGAAgRNODESDBnsIHll8ANNSGQM=}' \
  -XMP-dc:Subject='darktable|format|CR2' -XMP-dc:Subject='река' \
  -XMP-lr:HierarchicalSubject='darktable|format|CR2' -XMP-lr:HierarchicalSubject='места|Волга'

# digiKam: its tag paths, colour and pick labels, a face region, rating, a title in two
# languages and a description.
exiftool -q -o digikam.xmp \
  -XMP-digiKam:TagsList='Места/Волга' -XMP-digiKam:TagsList='Люди/Анна' \
  -XMP-digiKam:ColorLabel=2 -XMP-digiKam:PickLabel=3 \
  -XMP-xmp:Rating=4 -XMP-microsoft:RatingPercent=75 \
  -XMP-lr:HierarchicalSubject='Места|Волга' -XMP-lr:HierarchicalSubject='Люди|Анна' \
  -XMP-dc:Subject='Волга' -XMP-dc:Subject='Анна' \
  -XMP-dc:Title='Закат' -XMP-dc:Title-en='Sunset' \
  -XMP-dc:Description='Вечер на реке' \
  '-XMP-mwg-rs:RegionInfo={AppliedToDimensions={W=4000,H=3000,Unit=pixel},RegionList=[{Name=Анна,Type=Face,Area={X=0.25,Y=0.4,W=0.1,H=0.15,Unit=normalized}}]}'

# Lightroom: its develop settings and a copyright in two languages.
exiftool -q -o lightroom.xmp \
  -XMP-crs:Version=15.0 -XMP-crs:ProcessVersion=11.0 -XMP-crs:Exposure2012=+0.50 \
  -XMP-crs:WhiteBalance='As Shot' -XMP-crs:HasSettings=True \
  -XMP-dc:Rights='© Анна' -XMP-dc:Rights-en='© Anna' -XMP-photoshop:City='Самара'
