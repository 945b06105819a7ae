<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TEditingTools</name>
    <message>
        <source>|Put tile     x=%1     y=%2     tyle=%3</source>
        <translation>|Put tile     x=%1     y=%2     tile=%3</translation>
    </message>
    <message>
        <source>Search target for delete</source>
        <translation>Search for a target to delete</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>&amp;Horizontal Align Object</source>
        <translation>&amp;Horizontal Align Objects</translation>
    </message>
    <message>
        <source>Select tile | Click here for select tile</source>
        <translation>Select tile | Click here to select a tile</translation>
    </message>
    <message>
        <source>Не найден файл рисунка 
%1.
Попробуйте найти его сами.</source>
        <translation>Cannot find the picture file
%1.
Please look for it yourself.</translation>
    </message>
    <message>
        <source>Ошибка загрузки рисунка</source>
        <translation>Error loading the picture</translation>
    </message>
    <message>
        <source>Не найден файл описаний объектов 
%1.
Попробуйте найти его сами.</source>
        <translation>Cannot find the object description file
%1.
Please look for it yourself.</translation>
    </message>
    <message>
        <source>Ошибка загрузки объектов</source>
        <translation>Error loading the objects</translation>
    </message>
</context>
<context>
    <name>TObjectProp</name>
    <message>
        <source>pox_y:</source>
        <translation>pos_y:</translation>
    </message>
    <message>
        <source>two words(2x2 bytes):</source>
        <translation>two words (2x2 bytes):</translation>
    </message>
    <message>
        <source>1-st</source>
        <translation>1st</translation>
    </message>
    <message>
        <source>2-nd</source>
        <translation>2nd</translation>
    </message>
    <message>
        <source>3-th</source>
        <translation>3rd</translation>
    </message>
    <message>
        <source>4-th</source>
        <translation>4th</translation>
    </message>
</context>
<context>
    <name>TOptions</name>
    <message>
        <source>Widht:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>Fixed Widht</source>
        <translation>Fixed Width</translation>
    </message>
    <message>
        <source> Длинна имени файла картинки превышает 127 символов, что недопустимо. Попробуйте указать относительный путь к файлу или изменить его положение в файловой системе.</source>
        <translation>The picture file&apos;s name is longer than 127 characters, which is not allowed. Try giving a relative path to the file, or move the file elsewhere in the file system.</translation>
    </message>
    <message>
        <source> Длинна имени файла объектов превышает 127 символов, что недопустимо. Попробуйте указать относительный путь к файлу или изменить его положение в файловой системе.</source>
        <translation>The object file&apos;s name is longer than 127 characters, which is not allowed. Try giving a relative path to the file, or move the file elsewhere in the file system.</translation>
    </message>
</context>
<context>
    <name>TTestLevelForm</name>
    <message>
        <source>Невозможно выполнить файл
%1</source>
        <translation>Cannot run the file
%1</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>TTilePalette</name>
    <message>
        <source>Select tile | Click here for select tile     current tile=%1</source>
        <translation>Select tile | Click here to select a tile     current tile=%1</translation>
    </message>
</context>
</TS>
