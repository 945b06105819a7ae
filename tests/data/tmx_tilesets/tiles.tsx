<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="tiles" tilewidth="16" tileheight="16" tilecount="256" columns="4">
 <image source="../../../examples/tiles.bmp" width="64" height="1024"/>
</tileset>
