#!/usr/bin/env bash
# Makes the metadata fixtures from a picture of the shared fixtures; the tools (ImageMagick,
# exiftool from libimage-exiftool-perl) are needed only here. Run from this directory:
#   bash make-fixtures.sh ../../../../shared/fixtures/images/jpeg_rgb.jpeg
set -euo pipefail
src=${1:?the source JPEG}
convert "$src" -resize 16x12! -strip -quality 60 plain.jpg

# Every source in EXIF, as a camera writes it.
cp plain.jpg camera.jpg
exiftool -q -overwrite_original -n \
  -EXIF:DateTimeOriginal='2023:07:14 18:05:09' -EXIF:Make='Canon' \
  -EXIF:Model='Canon EOS 5D Mark IV' -EXIF:LensModel='EF24-70mm f/2.8L II USM' \
  -EXIF:ExposureTime=0.004 -EXIF:FNumber=5.6 -EXIF:ISO=200 \
  -EXIF:GPSLatitude=55.7558 -EXIF:GPSLatitudeRef=N \
  -EXIF:GPSLongitude=37.6173 -EXIF:GPSLongitudeRef=E \
  -EXIF:ImageDescription='Red Square' camera.jpg

# XMP and IPTC only (as photo managers write them), Cyrillic, and a position south and west.
cp plain.jpg tagged.jpg
exiftool -q -overwrite_original -n -codedcharacterset=utf8 \
  -XMP-dc:Title='Закат над Волгой' -XMP-dc:Description='Вечер' \
  -XMP-dc:Subject='закат' -XMP-dc:Subject='река' -XMP-dc:Subject='Волга' \
  -IPTC:Keywords='река' -IPTC:Keywords='лето' \
  -XMP-photoshop:DateCreated='2021:05:09 07:30:00+03:00' \
  -XMP-tiff:Make='SONY' -XMP-tiff:Model='ILCE-7M3' \
  -EXIF:ExposureTime=2 -EXIF:ApertureValue=5 \
  -EXIF:GPSLatitude=22.9519 -EXIF:GPSLatitudeRef=S \
  -EXIF:GPSLongitude=43.2105 -EXIF:GPSLongitudeRef=W tagged.jpg

# The position in XMP only, as phones and photo managers write it ("22,57.114S"); and camera.jpg
# with another position in XMP, where EXIF's counts.
cp plain.jpg xmp-gps.jpg
exiftool -q -overwrite_original \
  -XMP-exif:GPSLatitude='22 57 6.84 S' -XMP-exif:GPSLongitude='43 12 37.8 W' xmp-gps.jpg
cp camera.jpg exif-and-xmp-gps.jpg
exiftool -q -overwrite_original \
  -XMP-exif:GPSLatitude='22 57 6.84 S' -XMP-exif:GPSLongitude='43 12 37.8 W' exif-and-xmp-gps.jpg

# camera.jpg with the maker's text placed far past the end: Exiv2 warns and reads on.
python3 - <<'PY'
data = bytearray(open("camera.jpg", "rb").read())
tiff = data.index(b"Exif\0\0") + 6
order = "little" if data[tiff:tiff + 2] == b"II" else "big"
ifd = tiff + int.from_bytes(data[tiff + 4:tiff + 8], order)
for n in range(int.from_bytes(data[ifd:ifd + 2], order)):
    entry = ifd + 2 + 12 * n
    if int.from_bytes(data[entry:entry + 2], order) == 0x010F:
        data[entry + 8:entry + 12] = (0x7FFFFF00).to_bytes(4, order)
open("warning-exif.jpg", "wb").write(data)
PY

# camera.jpg made hostile: its first IFD claims 4000 entries, and its EXIF pointer leads far
# past the end; and camera.jpg cut off in the middle of its EXIF block.
python3 - <<'PY'
data = bytearray(open("camera.jpg", "rb").read())
tiff = data.index(b"Exif\0\0") + 6
order = "little" if data[tiff:tiff + 2] == b"II" else "big"
ifd = tiff + int.from_bytes(data[tiff + 4:tiff + 8], order)
open("truncated-exif.jpg", "wb").write(data[:ifd + 40])
data[ifd:ifd + 2] = (4000).to_bytes(2, order)
data[tiff + 4:tiff + 8] = (0x7FFFFFF0).to_bytes(4, order)
open("broken-exif.jpg", "wb").write(data)
PY
