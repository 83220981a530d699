<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>PmTessary</name>
    <message>
        <source>~File</source>
        <translation>~Datei</translation>
    </message>
    <message>
        <source>~New...</source>
        <translation>~Neu...</translation>
    </message>
    <message>
        <source>~Open...&#x9;Ctrl+O</source>
        <translation>Ö~ffnen...&#x9;Strg+O</translation>
    </message>
    <message>
        <source>~Save...&#x9;Ctrl+S</source>
        <translation>~Speichern...&#x9;Strg+S</translation>
    </message>
    <message>
        <source>Save ~as...</source>
        <translation>Speichern ~unter...</translation>
    </message>
    <message>
        <source>~Export...</source>
        <translation>~Exportieren...</translation>
    </message>
    <message>
        <source>~Print...</source>
        <translation>~Drucken...</translation>
    </message>
    <message>
        <source>Print pre~view...</source>
        <translation>Druck~vorschau...</translation>
    </message>
    <message>
        <source>~Find in document...&#x9;Ctrl+F</source>
        <translation>Im Dokument ~suchen...&#x9;Strg+F</translation>
    </message>
    <message>
        <source>~About...</source>
        <translation>Ü~ber...</translation>
    </message>
    <message>
        <source>E~xit&#x9;Ctrl+Q</source>
        <translation>~Beenden&#x9;Strg+Q</translation>
    </message>
    <message>
        <source>~View</source>
        <translation>~Ansicht</translation>
    </message>
    <message>
        <source>~Statistics</source>
        <translation>~Statistik</translation>
    </message>
    <message>
        <source>~Help</source>
        <translation>~Hilfe</translation>
    </message>
    <message>
        <source>Help ~index</source>
        <translation>Hilfe~index</translation>
    </message>
    <message>
        <source>~General help</source>
        <translation>~Allgemeine Hilfe</translation>
    </message>
    <message>
        <source>~Using help</source>
        <translation>Hilfe ~benutzen</translation>
    </message>
    <message>
        <source>~Keys help</source>
        <translation>~Tastenhilfe</translation>
    </message>
    <message>
        <source>~Product information</source>
        <translation>~Produktinformation</translation>
    </message>
    <message>
        <source>~Add</source>
        <translation>~Hinzufügen</translation>
    </message>
    <message>
        <source>~Book&#x9;Alt+B</source>
        <translation>~Buch&#x9;Alt+B</translation>
    </message>
    <message>
        <source>~Chapter&#x9;Alt+C</source>
        <translation>~Kapitel&#x9;Alt+C</translation>
    </message>
    <message>
        <source>~Section&#x9;Alt+S</source>
        <translation>~Abschnitt&#x9;Alt+S</translation>
    </message>
    <message>
        <source>~Page&#x9;Alt+P</source>
        <translation>~Seite&#x9;Alt+P</translation>
    </message>
    <message>
        <source>~Address book&#x9;Alt+A</source>
        <translation>A~dressbuch&#x9;Alt+A</translation>
    </message>
    <message>
        <source>~To-Do list&#x9;Alt+T</source>
        <translation>A~ufgabenliste&#x9;Alt+T</translation>
    </message>
    <message>
        <source>~List&#x9;Alt+L</source>
        <translation>~Liste&#x9;Alt+L</translation>
    </message>
    <message>
        <source>~Edit</source>
        <translation>~Bearbeiten</translation>
    </message>
    <message>
        <source>~Undo&#x9;Ctrl+Z</source>
        <translation>~Rückgängig&#x9;Strg+Z</translation>
    </message>
    <message>
        <source>~Redo&#x9;Ctrl+Y</source>
        <translation>~Wiederholen&#x9;Strg+Y</translation>
    </message>
    <message>
        <source>~Name&#x9;Ctrl+N</source>
        <translation>~Name&#x9;Strg+N</translation>
    </message>
    <message>
        <source>Cu~t&#x9;Shift+Delete</source>
        <translation>~Ausschneiden&#x9;Umschalt+Entf</translation>
    </message>
    <message>
        <source>~Copy&#x9;Ctrl+Insert</source>
        <translation>~Kopieren&#x9;Strg+Einfg</translation>
    </message>
    <message>
        <source>~Paste&#x9;Shift+Insert</source>
        <translation>~Einfügen&#x9;Umschalt+Einfg</translation>
    </message>
    <message>
        <source>Paste ~after&#x9;Ctrl+A</source>
        <translation>Einfügen ~danach&#x9;Strg+A</translation>
    </message>
    <message>
        <source>D~elete&#x9;Delete</source>
        <translation>~Löschen&#x9;Entf</translation>
    </message>
    <message>
        <source>~Detail...&#x9;Enter</source>
        <translation>~Details...&#x9;Eingabe</translation>
    </message>
    <message>
        <source>~Icon&#x9;Ctrl+I</source>
        <translation>~Symbol&#x9;Strg+I</translation>
    </message>
    <message>
        <source>~Font...</source>
        <translation>~Schriftart...</translation>
    </message>
    <message>
        <source>~Add&#x9;Ctrl+A</source>
        <translation>~Hinzufügen&#x9;Strg+A</translation>
    </message>
    <message>
        <source>~Delete&#x9;Ctrl+D</source>
        <translation>~Löschen&#x9;Strg+D</translation>
    </message>
    <message>
        <source>~Begin edit&#x9;Ctrl+B</source>
        <translation>Bearbeitung ~beginnen&#x9;Strg+B</translation>
    </message>
    <message>
        <source>~Next edit&#x9;Ctrl+N</source>
        <translation>~Nächste Bearbeitung&#x9;Strg+N</translation>
    </message>
    <message>
        <source>P~revious edit&#x9;Ctrl+P</source>
        <translation>~Vorige Bearbeitung&#x9;Strg+P</translation>
    </message>
    <message>
        <source>~End edit&#x9;Ctrl+E</source>
        <translation>Bearbeitung b~eenden&#x9;Strg+E</translation>
    </message>
    <message>
        <source>Export vCard...</source>
        <translation>vCard exportieren...</translation>
    </message>
    <message>
        <source>Import vCard...</source>
        <translation>vCard importieren...</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>CSV exportieren...</translation>
    </message>
    <message>
        <source>Import CSV...</source>
        <translation>CSV importieren...</translation>
    </message>
    <message>
        <source>Sort&#x9;Ctrl+S</source>
        <translation>Sortieren&#x9;Strg+S</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Tas~k&#x9;Ctrl+T</source>
        <translation>Auf~gabe&#x9;Strg+T</translation>
    </message>
    <message>
        <source>~Entry date</source>
        <translation>~Eintragsdatum</translation>
    </message>
    <message>
        <source>Tar~get date</source>
        <translation>~Zieldatum</translation>
    </message>
    <message>
        <source>Co~mpletion date</source>
        <translation>Erle~digungsdatum</translation>
    </message>
    <message>
        <source>Remind me of due tasks</source>
        <translation>An fällige Aufgaben erinnern</translation>
    </message>
    <message>
        <source>Export iCalendar...</source>
        <translation>iCalendar exportieren...</translation>
    </message>
    <message>
        <source>Import iCalendar...</source>
        <translation>iCalendar importieren...</translation>
    </message>
    <message>
        <source>Sort by entry date</source>
        <translation>Nach Eintragsdatum sortieren</translation>
    </message>
    <message>
        <source>Sort by target date</source>
        <translation>Nach Zieldatum sortieren</translation>
    </message>
    <message>
        <source>Sort by completion date</source>
        <translation>Nach Erledigungsdatum sortieren</translation>
    </message>
    <message>
        <source>Column ~1&#x9;Ctrl+1</source>
        <translation>Spalte ~1&#x9;Strg+1</translation>
    </message>
    <message>
        <source>Column ~2&#x9;Ctrl+2</source>
        <translation>Spalte ~2&#x9;Strg+2</translation>
    </message>
    <message>
        <source>Column ~titles&#x9;Ctrl+T</source>
        <translation>Spalten~titel&#x9;Strg+T</translation>
    </message>
    <message>
        <source>Sort by column 1</source>
        <translation>Nach Spalte 1 sortieren</translation>
    </message>
    <message>
        <source>Sort by column 2</source>
        <translation>Nach Spalte 2 sortieren</translation>
    </message>
    <message>
        <source>~Import...&#x9;Ctrl+I</source>
        <translation>~Importieren...&#x9;Strg+I</translation>
    </message>
    <message>
        <source>~Export...&#x9;Ctrl+E</source>
        <translation>~Exportieren...&#x9;Strg+E</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Schriftart...</translation>
    </message>
    <message>
        <source>Cl~ear&#x9;Delete</source>
        <translation>~Leeren&#x9;Entf</translation>
    </message>
    <message>
        <source>~Find...&#x9;Ctrl+F</source>
        <translation>~Suchen...&#x9;Strg+F</translation>
    </message>
    <message>
        <source>Find ~next&#x9;Ctrl+N</source>
        <translation>~Weitersuchen&#x9;Strg+N</translation>
    </message>
    <message>
        <source>~Restore</source>
        <translation>~Wiederherstellen</translation>
    </message>
    <message>
        <source>~Move</source>
        <translation>~Verschieben</translation>
    </message>
    <message>
        <source>~Size</source>
        <translation>~Größe ändern</translation>
    </message>
    <message>
        <source>Mi~nimize</source>
        <translation>Mi~nimieren</translation>
    </message>
    <message>
        <source>Ma~ximize</source>
        <translation>Ma~ximieren</translation>
    </message>
    <message>
        <source>~Close&#x9;Alt+F4</source>
        <translation>~Schließen&#x9;Alt+F4</translation>
    </message>
    <message>
        <source>~Close&#x9;Ctrl+F4</source>
        <translation>~Schließen&#x9;Strg+F4</translation>
    </message>
    <message>
        <source>Version 1.1</source>
        <translation>Version 1.1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Entries:</source>
        <translation>Einträge:</translation>
    </message>
    <message>
        <source>Create:</source>
        <translation>Erstellt:</translation>
    </message>
    <message>
        <source>Write:</source>
        <translation>Geändert:</translation>
    </message>
    <message>
        <source>Access:</source>
        <translation>Zugriff:</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>~Spelling</source>
        <translation>Rechtschrei~bung</translation>
    </message>
    <message>
        <source>~Check spelling</source>
        <translation>Rechtschreibung ~prüfen</translation>
    </message>
    <message>
        <source>No dictionary is installed.</source>
        <translation>Kein Wörterbuch ist installiert.</translation>
    </message>
    <message>
        <source>No language is chosen.</source>
        <translation>Keine Sprache ist gewählt.</translation>
    </message>
    <message>
        <source>(no suggestions)</source>
        <translation>(keine Vorschläge)</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Zum Wörterbuch hinzufügen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Move ~up&#x9;Ctrl+Up</source>
        <translation>Nach ~oben&#x9;Strg+Hoch</translation>
    </message>
    <message>
        <source>Move ~down&#x9;Ctrl+Down</source>
        <translation>Nach ~unten&#x9;Strg+Runter</translation>
    </message>
    <message>
        <source>Move ~out&#x9;Ctrl+Left</source>
        <translation>Eine Ebene ~höher&#x9;Strg+Links</translation>
    </message>
    <message>
        <source>Move ~in&#x9;Ctrl+Right</source>
        <translation>Eine Ebene ~tiefer&#x9;Strg+Rechts</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Groß/klein</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Ersetzen mit:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Edit Date</source>
        <translation>Datum bearbeiten</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>PM Tessary ERROR</source>
        <translation>PM Tessary FEHLER</translation>
    </message>
    <message>
        <source>Not enough memory for a new document.</source>
        <translation>Nicht genug Speicher für ein neues Dokument.</translation>
    </message>
    <message>
        <source>This tessary has been modified. Save changes ?</source>
        <translation>Dieses Tessary wurde geändert. Änderungen speichern?</translation>
    </message>
    <message>
        <source>This entry has been modified. Save changes ?</source>
        <translation>Dieser Eintrag wurde geändert. Änderungen speichern?</translation>
    </message>
    <message>
        <source>Could not get memory for clipboard.</source>
        <translation>Kein Speicher für die Zwischenablage verfügbar.</translation>
    </message>
    <message>
        <source>Text not found.</source>
        <translation>Text nicht gefunden.</translation>
    </message>
    <message>
        <source>Not enough memory.</source>
        <translation>Nicht genug Speicher.</translation>
    </message>
    <message>
        <source>This entry has too many rows to be stored.</source>
        <translation>Dieser Eintrag hat zu viele Zeilen, um gespeichert zu werden.</translation>
    </message>
    <message>
        <source>The rows could not be added; none was.</source>
        <translation>Die Zeilen konnten nicht hinzugefügt werden; keine wurde hinzugefügt.</translation>
    </message>
    <message>
        <source>Not enough memory to print.&#xa;Nothing was printed.</source>
        <translation>Nicht genug Speicher zum Drucken.&#xa;Es wurde nichts gedruckt.</translation>
    </message>
    <message>
        <source>The reminder setting could not be saved. It holds until PM Tessary ends.</source>
        <translation>Die Erinnerungseinstellung konnte nicht gespeichert werden. Sie gilt, bis PM Tessary beendet wird.</translation>
    </message>
    <message>
        <source>Part of this entry's rows could not be read. The rows that could be read are shown; the entry keeps its stored rows as they are until a row is changed.</source>
        <translation>Ein Teil der Zeilen dieses Eintrags konnte nicht gelesen werden. Die lesbaren Zeilen werden gezeigt; der Eintrag behält seine gespeicherten Zeilen, bis eine Zeile geändert wird.</translation>
    </message>
    <message>
        <source>Not enough memory to show every row of this entry. The entry keeps its stored rows as they are until a row is changed.</source>
        <translation>Nicht genug Speicher, um alle Zeilen dieses Eintrags zu zeigen. Der Eintrag behält seine gespeicherten Zeilen, bis eine Zeile geändert wird.</translation>
    </message>
    <message>
        <source>~Whole document</source>
        <translation>~Ganzes Dokument</translation>
    </message>
    <message>
        <source>~Selected entry</source>
        <translation>~Gewählter Eintrag</translation>
    </message>
    <message>
        <source>~Yes</source>
        <translation>~Ja</translation>
    </message>
    <message>
        <source>~No</source>
        <translation>~Nein</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>PM Tessary</source>
        <translation>PM Tessary</translation>
    </message>
    <message>
        <source>~Save...</source>
        <translation>~Speichern...</translation>
    </message>
    <message>
        <source>PM Tessary Help</source>
        <translation>PM Tessary Hilfe</translation>
    </message>
    <message>
        <source>~Undo %1&#x9;Ctrl+Z</source>
        <translation>~Rückgängig: %1&#x9;Strg+Z</translation>
    </message>
    <message>
        <source>~Redo %1&#x9;Ctrl+Y</source>
        <translation>~Wiederholen: %1&#x9;Strg+Y</translation>
    </message>
    <message>
        <source>rename of %1</source>
        <translation>Umbenennen von %1</translation>
    </message>
    <message>
        <source>move of %1</source>
        <translation>Verschieben von %1</translation>
    </message>
    <message>
        <source>add of %1</source>
        <translation>Hinzufügen von %1</translation>
    </message>
    <message>
        <source>paste of %1</source>
        <translation>Einfügen von %1</translation>
    </message>
    <message>
        <source>delete of %1</source>
        <translation>Löschen von %1</translation>
    </message>
    <message>
        <source>cut of %1</source>
        <translation>Ausschneiden von %1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>drop</source>
        <translation>Ablegen</translation>
    </message>
    <message>
        <source>an entry without a name</source>
        <translation>einem Eintrag ohne Namen</translation>
    </message>
    <message>
        <source>typing</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message numerus="yes">
        <source>%n rows</source>
        <translation>
            <numerusform>%n Zeile</numerusform>
            <numerusform>%n Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>sort of %n rows</source>
        <translation>
            <numerusform>Sortieren von %n Zeile</numerusform>
            <numerusform>Sortieren von %n Zeilen</numerusform>
        </translation>
    </message>
    <message>
        <source>heading edit of %1</source>
        <translation>Bearbeiten der Überschrift %1</translation>
    </message>
    <message>
        <source>heading edit</source>
        <translation>Bearbeiten der Überschrift</translation>
    </message>
    <message>
        <source>edit of %1</source>
        <translation>Bearbeiten von %1</translation>
    </message>
    <message>
        <source>done mark of %1</source>
        <translation>Erledigt-Markierung von %1</translation>
    </message>
    <message>
        <source>entry date</source>
        <translation>Eintragsdatum</translation>
    </message>
    <message>
        <source>target date</source>
        <translation>Zieldatum</translation>
    </message>
    <message>
        <source>completion date</source>
        <translation>Erledigungsdatum</translation>
    </message>
    <message>
        <source>a blank row</source>
        <translation>einer leeren Zeile</translation>
    </message>
    <message numerus="yes">
        <source>replace of %n places</source>
        <translation>
            <numerusform>Ersetzen von %n Stelle</numerusform>
            <numerusform>Ersetzen von %n Stellen</numerusform>
        </translation>
    </message>
    <message>
        <source>Entry Date</source>
        <translation>Eintragsdatum</translation>
    </message>
    <message>
        <source>Target Date</source>
        <translation>Zieldatum</translation>
    </message>
    <message>
        <source>Completion Date</source>
        <translation>Erledigungsdatum</translation>
    </message>
    <message numerus="yes">
        <source>%n places</source>
        <translation>
            <numerusform>%n Stelle</numerusform>
            <numerusform>%n Stellen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n entries</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträgen</numerusform>
        </translation>
    </message>
    <message>
        <source>Replaced %1 in %2.</source>
        <translation>%1 in %2 ersetzt.</translation>
    </message>
    <message numerus="yes">
        <source>%n places were not replaced (a damaged table or a text limit).</source>
        <translation>
            <numerusform>%n Stelle wurde nicht ersetzt (eine beschädigte Tabelle oder eine Textgrenze).</numerusform>
            <numerusform>%n Stellen wurden nicht ersetzt (eine beschädigte Tabelle oder eine Textgrenze).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n results</source>
        <translation>
            <numerusform>%n Ergebnis</numerusform>
            <numerusform>%n Ergebnisse</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n results, searching...</source>
        <translation>
            <numerusform>%n Ergebnis, Suche läuft...</numerusform>
            <numerusform>%n Ergebnisse, Suche läuft...</numerusform>
        </translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>%1, row %2</source>
        <translation>%1, Zeile %2</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 existiert bereits. Ersetzen?</translation>
    </message>
    <message>
        <source>%1 holds zero bytes: not a text file.</source>
        <translation>%1 enthält Null-Bytes: keine Textdatei.</translation>
    </message>
    <message>
        <source>Could not open file.</source>
        <translation>Die Datei konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Could not read file.</source>
        <translation>Die Datei konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Could not write file.</source>
        <translation>Die Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Could not import file.</source>
        <translation>Die Datei konnte nicht importiert werden.</translation>
    </message>
    <message>
        <source>Not a PM Tessary file.</source>
        <translation>Keine PM-Tessary-Datei.</translation>
    </message>
    <message>
        <source>The file is damaged.</source>
        <translation>Die Datei ist beschädigt.</translation>
    </message>
    <message>
        <source>Only its first part could be read; save the document under a new name.</source>
        <translation>Nur ihr erster Teil konnte gelesen werden; speichern Sie das Dokument unter einem neuen Namen.</translation>
    </message>
    <message>
        <source>File too large.</source>
        <translation>Die Datei ist zu groß.</translation>
    </message>
    <message>
        <source>The document was not saved.</source>
        <translation>Das Dokument wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>Export the whole document, or "%1" with the entries under it?</source>
        <translation>Das ganze Dokument exportieren oder „%1“ mit den Einträgen darunter?</translation>
    </message>
    <message>
        <source>This is the document's own file: choose another name for the export.</source>
        <translation>Das ist die Datei des Dokuments selbst: Wählen Sie einen anderen Namen für den Export.</translation>
    </message>
    <message>
        <source>The changes of an open window could not be stored into its entry, so nothing was exported.&#xa;Close some windows and try again.</source>
        <translation>Die Änderungen eines offenen Fensters konnten nicht in seinen Eintrag übernommen werden, daher wurde nichts exportiert.&#xa;Schließen Sie einige Fenster und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Not enough memory for the export.</source>
        <translation>Nicht genug Speicher für den Export.</translation>
    </message>
    <message>
        <source>Nothing was written.</source>
        <translation>Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The export was not written.</source>
        <translation>Der Export wurde nicht geschrieben.</translation>
    </message>
    <message>
        <source>%1 was written, but these tables are damaged; only the rows that could be read are in it:</source>
        <translation>%1 wurde geschrieben, aber diese Tabellen sind beschädigt; nur die lesbaren Zeilen sind darin enthalten:</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>%1 of %2 rows</source>
        <translation>%1 von %2 Zeilen</translation>
    </message>
    <message>
        <source>%1 rows, then bytes that are no row</source>
        <translation>%1 Zeilen, danach Bytes, die keine Zeile sind</translation>
    </message>
    <message>
        <source>Export %1</source>
        <translation>%1 exportieren</translation>
    </message>
    <message>
        <source>Import %1</source>
        <translation>%1 importieren</translation>
    </message>
    <message>
        <source>Columns read: %1.</source>
        <translation>Gelesene Spalten: %1.</translation>
    </message>
    <message>
        <source>In Notes under their own names: %1.</source>
        <translation>In den Notizen unter ihrem eigenen Namen: %1.</translation>
    </message>
    <message>
        <source>Line %1 %2.</source>
        <translation>Zeile %1 %2.</translation>
    </message>
    <message>
        <source>The file %1.</source>
        <translation>Die Datei %1.</translation>
    </message>
    <message numerus="yes">
        <source>The file is written without %n dates after the year 3000, which iCalendar files cannot hold.</source>
        <translation>
            <numerusform>Die Datei wird ohne %n Datum nach dem Jahr 3000 geschrieben, das iCalendar-Dateien nicht aufnehmen können.</numerusform>
            <numerusform>Die Datei wird ohne %n Daten nach dem Jahr 3000 geschrieben, die iCalendar-Dateien nicht aufnehmen können.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The file is written without %n dates that do not exist (such as 30 February).</source>
        <translation>
            <numerusform>Die Datei wird ohne %n Datum geschrieben, das es nicht gibt (wie den 30. Februar).</numerusform>
            <numerusform>Die Datei wird ohne %n Daten geschrieben, die es nicht gibt (wie den 30. Februar).</numerusform>
        </translation>
    </message>
    <message>
        <source>Could not open "%1".&#xa;It is not available, or it went away. Nothing was printed.</source>
        <translation>„%1“ konnte nicht geöffnet werden.&#xa;Er ist nicht verfügbar oder nicht mehr da. Es wurde nichts gedruckt.</translation>
    </message>
    <message>
        <source>Could not open the printer.&#xa;It is not available, or it went away. Nothing was printed.</source>
        <translation>Der Drucker konnte nicht geöffnet werden.&#xa;Er ist nicht verfügbar oder nicht mehr da. Es wurde nichts gedruckt.</translation>
    </message>
    <message>
        <source>Printing on "%1" failed.&#xa;The printer or its queue did not take the job.</source>
        <translation>Drucken auf „%1“ ist fehlgeschlagen.&#xa;Der Drucker oder seine Warteschlange hat den Auftrag nicht angenommen.</translation>
    </message>
    <message>
        <source>Printing on the printer failed.&#xa;The printer or its queue did not take the job.</source>
        <translation>Drucken ist fehlgeschlagen.&#xa;Der Drucker oder seine Warteschlange hat den Auftrag nicht angenommen.</translation>
    </message>
    <message>
        <source>Nothing was printed.</source>
        <translation>Es wurde nichts gedruckt.</translation>
    </message>
    <message>
        <source>page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>%1 is open in another PM Tessary (%2 on %3, since %4). Open it anyway?</source>
        <translation>%1 ist in einem anderen PM Tessary geöffnet (%2 auf %3, seit %4). Trotzdem öffnen?</translation>
    </message>
    <message>
        <source>%1 was changed on disk since it was opened. Save over it?</source>
        <translation>%1 wurde auf dem Datenträger geändert, seit es geöffnet wurde. Trotzdem überschreiben?</translation>
    </message>
    <message>
        <source>an unnamed tessary</source>
        <translation>einem unbenannten Tessary</translation>
    </message>
    <message>
        <source>the unsaved changes to %1 from %2</source>
        <translation>die ungesicherten Änderungen an %1 vom %2</translation>
    </message>
    <message>
        <source>PM Tessary was not closed properly. Recover %1?&#xa;&#xa;Yes opens them as the document. No discards them (you are asked to confirm). Cancel keeps them for later: you are asked again at the next start.</source>
        <translation>PM Tessary wurde nicht richtig beendet. Sollen %1 wiederhergestellt werden?&#xa;&#xa;Ja öffnet sie als Dokument. Nein verwirft sie (Sie werden um Bestätigung gebeten). Abbrechen bewahrt sie für später auf: Sie werden beim nächsten Start erneut gefragt.</translation>
    </message>
    <message>
        <source>Discard %1? They cannot be recovered afterwards.</source>
        <translation>Sollen %1 verworfen werden? Sie können danach nicht wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>Recovery copies of the document cannot be written.</source>
        <translation>Wiederherstellungskopien des Dokuments können nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The document itself is not affected: save it to keep your changes.</source>
        <translation>Das Dokument selbst ist nicht betroffen: Speichern Sie es, um Ihre Änderungen zu behalten.</translation>
    </message>
    <message>
        <source>The previous version of the document cannot be kept as a backup.</source>
        <translation>Die vorige Fassung des Dokuments kann nicht als Sicherung aufbewahrt werden.</translation>
    </message>
    <message>
        <source>The save goes on without it.</source>
        <translation>Das Speichern geht ohne sie weiter.</translation>
    </message>
    <message numerus="yes">
        <source>%n tasks due in %1</source>
        <translation>
            <numerusform>%n fällige Aufgabe in %1</numerusform>
            <numerusform>%n fällige Aufgaben in %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Hide ~Statistics </source>
        <translation>~Statistik ausblenden </translation>
    </message>
    <message>
        <source>Show ~Statistics </source>
        <translation>~Statistik einblenden </translation>
    </message>
    <message>
        <source>Hide ~Icons </source>
        <translation>~Symbole ausblenden </translation>
    </message>
    <message>
        <source>Show ~Icons </source>
        <translation>~Symbole einblenden </translation>
    </message>
    <message>
        <source>Select Font</source>
        <translation>Schrift auswählen</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>PM Tessary documents (*.TSY)</source>
        <translation>PM-Tessary-Dokumente (*.TSY)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>vCard files (*.vcf)</source>
        <translation>vCard-Dateien (*.vcf)</translation>
    </message>
    <message>
        <source>iCalendar files (*.ics)</source>
        <translation>iCalendar-Dateien (*.ics)</translation>
    </message>
    <message>
        <source>Text files (*.TXT)</source>
        <translation>Textdateien (*.TXT)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>holds a zero byte: this is not a text file</source>
        <translation>enthält ein Null-Byte: das ist keine Textdatei</translation>
    </message>
    <message>
        <source>begins a %1 file, which is not CSV</source>
        <translation>beginnt eine %1-Datei, die kein CSV ist</translation>
    </message>
    <message>
        <source>begins a quoted field that does not end</source>
        <translation>beginnt ein Feld in Anführungszeichen, das nicht endet</translation>
    </message>
    <message>
        <source>has text after the closing quote of a field</source>
        <translation>hat Text nach dem schließenden Anführungszeichen eines Feldes</translation>
    </message>
    <message>
        <source>has "%1" in %2, which is not a date (the forms read are 2024-03-15, 15.03.2024 and 3/15/2024)</source>
        <translation>hat „%1“ in %2, was kein Datum ist (gelesen werden die Formen 2024-03-15, 15.03.2024 und 3/15/2024)</translation>
    </message>
    <message>
        <source>is not a header line: it names none of the columns %1</source>
        <translation>ist keine Kopfzeile: sie nennt keine der Spalten %1</translation>
    </message>
    <message>
        <source>has %1 fields, more than the %2 columns of the header line</source>
        <translation>hat %1 Felder, mehr als die %2 Spalten der Kopfzeile</translation>
    </message>
    <message>
        <source>has "%1" in %2, which is neither yes nor no</source>
        <translation>hat „%1“ in %2, was weder yes noch no ist</translation>
    </message>
    <message>
        <source>holds a zero byte: this is not an iCalendar file</source>
        <translation>enthält ein Null-Byte: das ist keine iCalendar-Datei</translation>
    </message>
    <message>
        <source>does not begin a calendar (BEGIN:VCALENDAR): this is not an iCalendar file</source>
        <translation>beginnt keinen Kalender (BEGIN:VCALENDAR): das ist keine iCalendar-Datei</translation>
    </message>
    <message>
        <source>is not an iCalendar property (it has no colon)</source>
        <translation>ist keine iCalendar-Eigenschaft (sie hat keinen Doppelpunkt)</translation>
    </message>
    <message>
        <source>stands outside any calendar</source>
        <translation>steht außerhalb jedes Kalenders</translation>
    </message>
    <message>
        <source>ends %1 where the %2 begun on line %3 is open</source>
        <translation>beendet %1, wo das in Zeile %3 begonnene %2 offen ist</translation>
    </message>
    <message>
        <source>is empty: this is not an iCalendar file</source>
        <translation>ist leer: das ist keine iCalendar-Datei</translation>
    </message>
    <message>
        <source>begins a %1 that does not end: the file is cut short</source>
        <translation>beginnt ein %1, das nicht endet: die Datei ist abgeschnitten</translation>
    </message>
    <message numerus="yes">
        <source>holds %n events and no to-do</source>
        <translation>
            <numerusform>enthält %n Termin und keine Aufgabe</numerusform>
            <numerusform>enthält %n Termine und keine Aufgabe</numerusform>
        </translation>
    </message>
    <message>
        <source>holds no to-do</source>
        <translation>enthält keine Aufgabe</translation>
    </message>
    <message>
        <source>begins a to-do that libical cannot read</source>
        <translation>beginnt eine Aufgabe, die libical nicht lesen kann</translation>
    </message>
    <message>
        <source>begins a to-do that cannot be read: %1</source>
        <translation>beginnt eine Aufgabe, die nicht gelesen werden kann: %1</translation>
    </message>
    <message>
        <source>begins a to-do that cannot be read</source>
        <translation>beginnt eine Aufgabe, die nicht gelesen werden kann</translation>
    </message>
    <message>
        <source>holds a zero byte: this is not a vCard file</source>
        <translation>enthält ein Null-Byte: das ist keine vCard-Datei</translation>
    </message>
    <message>
        <source>is not a vCard line: this is not a vCard file</source>
        <translation>ist keine vCard-Zeile: das ist keine vCard-Datei</translation>
    </message>
    <message>
        <source>is not a vCard property (it has no colon)</source>
        <translation>ist keine vCard-Eigenschaft (sie hat keinen Doppelpunkt)</translation>
    </message>
    <message>
        <source>does not begin a card (BEGIN:VCARD): this is not a vCard file</source>
        <translation>beginnt keine Karte (BEGIN:VCARD): das ist keine vCard-Datei</translation>
    </message>
    <message>
        <source>stands outside any card</source>
        <translation>steht außerhalb jeder Karte</translation>
    </message>
    <message>
        <source>begins a card inside the card begun on line %1</source>
        <translation>beginnt eine Karte innerhalb der in Zeile %1 begonnenen Karte</translation>
    </message>
    <message>
        <source>ends something other than the card begun on line %1</source>
        <translation>beendet etwas anderes als die in Zeile %1 begonnene Karte</translation>
    </message>
    <message>
        <source>begins a card that does not end: the file is cut short</source>
        <translation>beginnt eine Karte, die nicht endet: die Datei ist abgeschnitten</translation>
    </message>
    <message>
        <source>holds no card: this is not a vCard file</source>
        <translation>enthält keine Karte: das ist keine vCard-Datei</translation>
    </message>
    <message>
        <source>%1 imported</source>
        <translation>%1 importiert</translation>
    </message>
    <message numerus="yes">
        <source>; %1 went into Notes</source>
        <translation>
            <numerusform>; %1 kam in die Notizen</numerusform>
            <numerusform>; %1 kamen in die Notizen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %1 could not be kept</source>
        <translation>
            <numerusform>; %1 konnte nicht übernommen werden</numerusform>
            <numerusform>; %1 konnten nicht übernommen werden</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message numerus="yes">
        <source>cards</source>
        <translation>
            <numerusform>Karte</numerusform>
            <numerusform>Karten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>rows</source>
        <translation>
            <numerusform>Zeile</numerusform>
            <numerusform>Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>to-dos</source>
        <translation>
            <numerusform>Aufgabe</numerusform>
            <numerusform>Aufgaben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>cells of other columns</source>
        <translation>
            <numerusform>Zelle einer anderen Spalte</numerusform>
            <numerusform>Zellen anderer Spalten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>events</source>
        <translation>
            <numerusform>Termin</numerusform>
            <numerusform>Termine</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>journal entries</source>
        <translation>
            <numerusform>Journaleintrag</numerusform>
            <numerusform>Journaleinträge</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>other details</source>
        <translation>
            <numerusform>andere Angabe</numerusform>
            <numerusform>andere Angaben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>alarms</source>
        <translation>
            <numerusform>Alarm</numerusform>
            <numerusform>Alarme</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>descriptions</source>
        <translation>
            <numerusform>Beschreibung</numerusform>
            <numerusform>Beschreibungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>priorities</source>
        <translation>
            <numerusform>Priorität</numerusform>
            <numerusform>Prioritäten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>category lists</source>
        <translation>
            <numerusform>Kategorienliste</numerusform>
            <numerusform>Kategorienlisten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>locations</source>
        <translation>
            <numerusform>Ort</numerusform>
            <numerusform>Orte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>repeat rules</source>
        <translation>
            <numerusform>Wiederholungsregel</numerusform>
            <numerusform>Wiederholungsregeln</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>attachments</source>
        <translation>
            <numerusform>Anhang</numerusform>
            <numerusform>Anhänge</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>attendees</source>
        <translation>
            <numerusform>Teilnehmer</numerusform>
            <numerusform>Teilnehmer</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>web addresses</source>
        <translation>
            <numerusform>Webadresse</numerusform>
            <numerusform>Webadressen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>comments</source>
        <translation>
            <numerusform>Kommentar</numerusform>
            <numerusform>Kommentare</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>photos</source>
        <translation>
            <numerusform>Foto</numerusform>
            <numerusform>Fotos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>e-mail addresses</source>
        <translation>
            <numerusform>E-Mail-Adresse</numerusform>
            <numerusform>E-Mail-Adressen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>phone numbers</source>
        <translation>
            <numerusform>Telefonnummer</numerusform>
            <numerusform>Telefonnummern</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>addresses</source>
        <translation>
            <numerusform>Adresse</numerusform>
            <numerusform>Adressen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>organizations</source>
        <translation>
            <numerusform>Organisation</numerusform>
            <numerusform>Organisationen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>departments</source>
        <translation>
            <numerusform>Abteilung</numerusform>
            <numerusform>Abteilungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>job titles</source>
        <translation>
            <numerusform>Berufsbezeichnung</numerusform>
            <numerusform>Berufsbezeichnungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>roles</source>
        <translation>
            <numerusform>Rolle</numerusform>
            <numerusform>Rollen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>birthdays</source>
        <translation>
            <numerusform>Geburtstag</numerusform>
            <numerusform>Geburtstage</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>anniversaries</source>
        <translation>
            <numerusform>Jahrestag</numerusform>
            <numerusform>Jahrestage</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>nicknames</source>
        <translation>
            <numerusform>Spitzname</numerusform>
            <numerusform>Spitznamen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>chat addresses</source>
        <translation>
            <numerusform>Chat-Adresse</numerusform>
            <numerusform>Chat-Adressen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>time zones</source>
        <translation>
            <numerusform>Zeitzone</numerusform>
            <numerusform>Zeitzonen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>map positions</source>
        <translation>
            <numerusform>Kartenposition</numerusform>
            <numerusform>Kartenpositionen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>genders</source>
        <translation>
            <numerusform>Geschlecht</numerusform>
            <numerusform>Geschlechter</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>languages</source>
        <translation>
            <numerusform>Sprache</numerusform>
            <numerusform>Sprachen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>relations</source>
        <translation>
            <numerusform>Beziehung</numerusform>
            <numerusform>Beziehungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>logos</source>
        <translation>
            <numerusform>Logo</numerusform>
            <numerusform>Logos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>sounds</source>
        <translation>
            <numerusform>Ton</numerusform>
            <numerusform>Töne</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>keys</source>
        <translation>
            <numerusform>Schlüssel</numerusform>
            <numerusform>Schlüssel</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>group members</source>
        <translation>
            <numerusform>Gruppenmitglied</numerusform>
            <numerusform>Gruppenmitglieder</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>agents</source>
        <translation>
            <numerusform>Vertreter</numerusform>
            <numerusform>Vertreter</numerusform>
        </translation>
    </message>
    <message>
        <source>The dictionary %1 cannot be read.</source>
        <translation>Das Wörterbuch %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The dictionary %1 is damaged.</source>
        <translation>Das Wörterbuch %1 ist beschädigt.</translation>
    </message>
    <message>
        <source>No dictionary is chosen.</source>
        <translation>Kein Wörterbuch ist gewählt.</translation>
    </message>
    <message>
        <source>No dictionary for %1 is installed.</source>
        <translation>Für %1 ist kein Wörterbuch installiert.</translation>
    </message>
    <message>
        <source>The dictionary %1 is in an encoding that is not supported (%2).</source>
        <translation>Das Wörterbuch %1 hat eine Kodierung, die nicht unterstützt wird (%2).</translation>
    </message>
    <message>
        <source>The dictionary %1 is damaged: it does not know its own words.</source>
        <translation>Das Wörterbuch %1 ist beschädigt: Es kennt seine eigenen Wörter nicht.</translation>
    </message>
    <message>
        <source>The expression is wrong at character %1: %2.</source>
        <translation>Der Ausdruck ist bei Zeichen %1 fehlerhaft: %2.</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Print preview - %1</source>
        <translation>Druckvorschau - %1</translation>
    </message>
    <message>
        <source>Find in document</source>
        <translation>Im Dokument suchen</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Ganze Wörter</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Eintrag</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Wo</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Davor</translation>
    </message>
    <message>
        <source>Found</source>
        <translation>Gefunden</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Danach</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Sync with server...</source>
        <translation>Mit Server abgleichen...</translation>
    </message>
    <message>
        <source>Sync now&#x9;F5</source>
        <translation>Jetzt abgleichen&#x9;F5</translation>
    </message>
    <message>
        <source>Sync with Server</source>
        <translation>Mit Server abgleichen</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Find collections</source>
        <translation>Sammlungen suchen</translation>
    </message>
    <message>
        <source>Collection:</source>
        <translation>Sammlung:</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Abgleichen</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Verbindung lösen</translation>
    </message>
    <message>
        <source>The server's address cannot be used.</source>
        <translation>Die Adresse des Servers ist nicht verwendbar.</translation>
    </message>
    <message>
        <source>The rows the server changed could not be put in: there is not enough memory.</source>
        <translation>Die vom Server geänderten Zeilen konnten nicht übernommen werden: Es ist nicht genug Speicher frei.</translation>
    </message>
    <message>
        <source>Save the document first: a table's link to a server is kept with the document's file.</source>
        <translation>Speichern Sie zuerst das Dokument: Die Verbindung einer Tabelle zu einem Server wird bei der Datei des Dokuments aufbewahrt.</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Abgebrochen: %1</translation>
    </message>
    <message>
        <source>Before the stop nothing changed.</source>
        <translation>Bis zum Abbruch hat sich nichts geändert.</translation>
    </message>
    <message>
        <source>Nothing changed.</source>
        <translation>Es hat sich nichts geändert.</translation>
    </message>
    <message>
        <source>Changed on both sides, yours kept beside the server's: %1.</source>
        <translation>Auf beiden Seiten geändert, Ihre Fassung neben der des Servers behalten bei: %1.</translation>
    </message>
    <message>
        <source>"%1"</source>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>Give the server's address, or your e-mail address there.</source>
        <translation>Geben Sie die Adresse des Servers an oder Ihre E-Mail-Adresse dort.</translation>
    </message>
    <message>
        <source>Looking for address books...</source>
        <translation>Adressbücher werden gesucht...</translation>
    </message>
    <message>
        <source>Looking for task lists...</source>
        <translation>Aufgabenlisten werden gesucht...</translation>
    </message>
    <message>
        <source>The server has no address books for this user.</source>
        <translation>Der Server hat keine Adressbücher für diesen Benutzer.</translation>
    </message>
    <message>
        <source>The server has no task lists for this user.</source>
        <translation>Der Server hat keine Aufgabenlisten für diesen Benutzer.</translation>
    </message>
    <message>
        <source>Find the collections first, then choose one.</source>
        <translation>Suchen Sie zuerst die Sammlungen, dann wählen Sie eine.</translation>
    </message>
    <message>
        <source>%1 - Sync %2: %3</source>
        <translation>%1 - Abgleich %2: %3</translation>
    </message>
    <message>
        <source>This table is not linked yet: find its collection on the server.</source>
        <translation>Diese Tabelle ist noch nicht verbunden: Suchen Sie ihre Sammlung auf dem Server.</translation>
    </message>
    <message>
        <source>Give the password for %1.</source>
        <translation>Geben Sie das Passwort für %1 an.</translation>
    </message>
    <message>
        <source>The sync state could not be read: %1</source>
        <translation>Der Stand des Abgleichs konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The sync state is damaged.</source>
        <translation>Der Stand des Abgleichs ist beschädigt.</translation>
    </message>
    <message>
        <source>The sync state could not be written: %1</source>
        <translation>Der Stand des Abgleichs konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>the answer is too large</source>
        <translation>die Antwort ist zu groß</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>the answer declares a document type</source>
        <translation>die Antwort erklärt einen Dokumenttyp</translation>
    </message>
    <message>
        <source>not XML</source>
        <translation>kein XML</translation>
    </message>
    <message>
        <source>not XML (%1)</source>
        <translation>kein XML (%1)</translation>
    </message>
    <message>
        <source>the answer is nested too deeply</source>
        <translation>die Antwort ist zu tief verschachtelt</translation>
    </message>
    <message>
        <source>the answer is empty</source>
        <translation>die Antwort ist leer</translation>
    </message>
    <message>
        <source>the answer is no WebDAV multistatus</source>
        <translation>die Antwort ist kein WebDAV-Multistatus</translation>
    </message>
    <message>
        <source>a response names no entry</source>
        <translation>eine Antwort nennt keinen Eintrag</translation>
    </message>
    <message>
        <source>A server address begins with https:// (the one given cannot be used).</source>
        <translation>Eine Serveradresse beginnt mit https:// (die angegebene ist nicht verwendbar).</translation>
    </message>
    <message>
        <source>The connection to %1 would not be encrypted, and the password would be readable on the way: use an https:// address (plain http only to this computer).</source>
        <translation>Die Verbindung zu %1 wäre nicht verschlüsselt, und das Passwort wäre unterwegs lesbar: Verwenden Sie eine https://-Adresse (einfaches http nur zu diesem Computer).</translation>
    </message>
    <message>
        <source>%1 asks for a user name and password.</source>
        <translation>%1 verlangt einen Benutzernamen und ein Passwort.</translation>
    </message>
    <message>
        <source>%1 refused the user name or the password.</source>
        <translation>%1 hat den Benutzernamen oder das Passwort abgelehnt.</translation>
    </message>
    <message>
        <source>%1 redirected without saying where to.</source>
        <translation>%1 hat weitergeleitet, ohne das Ziel zu nennen.</translation>
    </message>
    <message>
        <source>%1 redirected to an address that cannot be used.</source>
        <translation>%1 hat an eine nicht verwendbare Adresse weitergeleitet.</translation>
    </message>
    <message>
        <source>%1 redirected to an address without encryption (%2): not followed.</source>
        <translation>%1 hat an eine Adresse ohne Verschlüsselung weitergeleitet (%2): nicht gefolgt.</translation>
    </message>
    <message>
        <source>%1 redirected too many times.</source>
        <translation>%1 hat zu oft weitergeleitet.</translation>
    </message>
    <message>
        <source>The network library could not be started.</source>
        <translation>Die Netzwerkbibliothek konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>the answer is larger than %1 MB</source>
        <translation>die Antwort ist größer als %1 MB</translation>
    </message>
    <message>
        <source>The answer from %1 could not be received: %2.</source>
        <translation>Die Antwort von %1 konnte nicht empfangen werden: %2.</translation>
    </message>
    <message>
        <source>The trusted certificates could not be read to check %1: %2.</source>
        <translation>Die vertrauenswürdigen Zertifikate zur Prüfung von %1 konnten nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The server %1 is not known (is the address right, is the network up?).</source>
        <translation>Der Server %1 ist nicht bekannt (stimmt die Adresse, ist das Netzwerk verbunden?).</translation>
    </message>
    <message>
        <source>%1 cannot be reached: %2.</source>
        <translation>%1 ist nicht erreichbar: %2.</translation>
    </message>
    <message>
        <source>The connection to %1 failed: %2.</source>
        <translation>Die Verbindung zu %1 ist fehlgeschlagen: %2.</translation>
    </message>
    <message>
        <source>The certificate of %1 could not be verified (%2).</source>
        <translation>Das Zertifikat von %1 konnte nicht geprüft werden (%2).</translation>
    </message>
    <message>
        <source>Its fingerprint could not be read.</source>
        <translation>Sein Fingerabdruck konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Its SHA-256 fingerprint is %1.</source>
        <translation>Sein SHA-256-Fingerabdruck ist %1.</translation>
    </message>
    <message>
        <source>%1 has no such collection or entry; could not %2 (HTTP %3).</source>
        <translation>%1 hat keine solche Sammlung und keinen solchen Eintrag; es war nicht möglich, %2 (HTTP %3).</translation>
    </message>
    <message>
        <source>The entry on %1 was changed meanwhile; could not %2 (HTTP %3).</source>
        <translation>Der Eintrag auf %1 wurde inzwischen geändert; es war nicht möglich, %2 (HTTP %3).</translation>
    </message>
    <message>
        <source>%1 has no room left for this account; could not %2 (HTTP %3).</source>
        <translation>%1 hat keinen Platz mehr für dieses Konto; es war nicht möglich, %2 (HTTP %3).</translation>
    </message>
    <message>
        <source>%1 says the account's quota is used up; could not %2 (HTTP %3).</source>
        <translation>Laut %1 ist das Kontingent des Kontos aufgebraucht; es war nicht möglich, %2 (HTTP %3).</translation>
    </message>
    <message>
        <source>%1 refused to %2 (HTTP %3).</source>
        <translation>%1 hat es abgelehnt, %2 (HTTP %3).</translation>
    </message>
    <message>
        <source>%1 could not %2 (HTTP %3).</source>
        <translation>Auf %1 war es nicht möglich, %2 (HTTP %3).</translation>
    </message>
    <message>
        <source>The answer from %1 cannot be read: %2.</source>
        <translation>Die Antwort von %1 ist nicht lesbar: %2.</translation>
    </message>
    <message>
        <source>A server is given by its address (https://...) or as user@host.</source>
        <translation>Ein Server wird mit seiner Adresse (https://...) oder als benutzer@host angegeben.</translation>
    </message>
    <message>
        <source>%1 offers no CardDAV address books for this user.</source>
        <translation>%1 bietet diesem Benutzer keine CardDAV-Adressbücher an.</translation>
    </message>
    <message>
        <source>%1 offers no CalDAV task lists for this user.</source>
        <translation>%1 bietet diesem Benutzer keine CalDAV-Aufgabenlisten an.</translation>
    </message>
    <message>
        <source>An entry needs a name on the server.</source>
        <translation>Ein Eintrag braucht einen Namen auf dem Server.</translation>
    </message>
    <message>
        <source>The entry %1 on %2 has no known version to change.</source>
        <translation>Für den Eintrag %1 auf %2 ist keine Fassung bekannt, die sich ändern ließe.</translation>
    </message>
    <message>
        <source>find the collections</source>
        <extracomment>What a request was doing, put into &quot;%1 could not %2 (HTTP %3).&quot; and &quot;%1 refused to %2 (HTTP %3).&quot;: in German the zu-infinitive.</extracomment>
        <translation>die Sammlungen zu finden</translation>
    </message>
    <message>
        <source>add the entry</source>
        <extracomment>What a request was doing, put into &quot;%1 could not %2 (HTTP %3).&quot; and &quot;%1 refused to %2 (HTTP %3).&quot;: in German the zu-infinitive.</extracomment>
        <translation>den Eintrag hinzuzufügen</translation>
    </message>
    <message>
        <source>change the entry</source>
        <extracomment>What a request was doing, put into &quot;%1 could not %2 (HTTP %3).&quot; and &quot;%1 refused to %2 (HTTP %3).&quot;: in German the zu-infinitive.</extracomment>
        <translation>den Eintrag zu ändern</translation>
    </message>
    <message>
        <source>delete the entry</source>
        <extracomment>What a request was doing, put into &quot;%1 could not %2 (HTTP %3).&quot; and &quot;%1 refused to %2 (HTTP %3).&quot;: in German the zu-infinitive.</extracomment>
        <translation>den Eintrag zu löschen</translation>
    </message>
    <message>
        <source>read the entries</source>
        <extracomment>What a request was doing, put into &quot;%1 could not %2 (HTTP %3).&quot; and &quot;%1 refused to %2 (HTTP %3).&quot;: in German the zu-infinitive.</extracomment>
        <translation>die Einträge zu lesen</translation>
    </message>
    <message>
        <source>list the changes</source>
        <extracomment>What a request was doing, put into &quot;%1 could not %2 (HTTP %3).&quot; and &quot;%1 refused to %2 (HTTP %3).&quot;: in German the zu-infinitive.</extracomment>
        <translation>die Änderungen aufzulisten</translation>
    </message>
    <message>
        <source>list the entries</source>
        <extracomment>What a request was doing, put into &quot;%1 could not %2 (HTTP %3).&quot; and &quot;%1 refused to %2 (HTTP %3).&quot;: in German the zu-infinitive.</extracomment>
        <translation>die Einträge aufzulisten</translation>
    </message>
    <message numerus="yes">
        <source>Before the stop %n rows changed here, %1 on the server.</source>
        <translation>
            <numerusform>Bis zum Abbruch wurde hier %n Zeile geändert und %1 auf dem Server.</numerusform>
            <numerusform>Bis zum Abbruch wurden hier %n Zeilen geändert und %1 auf dem Server.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rows changed here, %1 on the server.</source>
        <translation>
            <numerusform>%n Zeile hier geändert, %1 auf dem Server.</numerusform>
            <numerusform>%n Zeilen hier geändert, %1 auf dem Server.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Changed on both sides, yours kept beside the server's: %1 and %n more.</source>
        <translation>
            <numerusform>Auf beiden Seiten geändert, Ihre Fassung neben der des Servers behalten bei: %1 und %n weitere.</numerusform>
            <numerusform>Auf beiden Seiten geändert, Ihre Fassung neben der des Servers behalten bei: %1 und %n weitere.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n resources hold no card and stayed as it was.</source>
        <translation>
            <numerusform>%n Ressource enthält keine Karte und blieb unverändert.</numerusform>
            <numerusform>%n Ressourcen enthalten keine Karte und blieben unverändert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n resources hold no to-do and stayed as it was.</source>
        <translation>
            <numerusform>%n Ressource enthält keine Aufgabe und blieb unverändert.</numerusform>
            <numerusform>%n Ressourcen enthalten keine Aufgabe und blieben unverändert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n address books found: choose one and press Sync.</source>
        <translation>
            <numerusform>%n Adressbuch gefunden: Wählen Sie eines und drücken Sie „Abgleichen“.</numerusform>
            <numerusform>%n Adressbücher gefunden: Wählen Sie eines und drücken Sie „Abgleichen“.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n task lists found: choose one and press Sync.</source>
        <translation>
            <numerusform>%n Aufgabenliste gefunden: Wählen Sie eine und drücken Sie „Abgleichen“.</numerusform>
            <numerusform>%n Aufgabenlisten gefunden: Wählen Sie eine und drücken Sie „Abgleichen“.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>sync of %n rows</source>
        <translation>
            <numerusform>Abgleich von %n Zeile</numerusform>
            <numerusform>Abgleich von %n Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 did not answer within %n seconds.</source>
        <translation>
            <numerusform>%1 hat nicht innerhalb von %n Sekunde geantwortet.</numerusform>
            <numerusform>%1 hat nicht innerhalb von %n Sekunden geantwortet.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pm::help::HelpWindow</name>
    <message>
        <source>&amp;Index</source>
        <translation>&amp;Index</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vorwärts</translation>
    </message>
    <message>
        <source>&amp;Using help</source>
        <translation>Hilfe &amp;benutzen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Index:</source>
        <translation>Index:</translation>
    </message>
    <message>
        <source>Type to find a topic</source>
        <translation>Tippen, um ein Thema zu finden</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Help not available</source>
        <translation>Hilfe nicht verfügbar</translation>
    </message>
    <message>
        <source>This help is available in English only.</source>
        <translation>Diese Hilfe gibt es nur auf Englisch.</translation>
    </message>
    <message>
        <source>Choose a topic, or type in the Index field to find one.</source>
        <translation>Wählen Sie ein Thema, oder tippen Sie in das Feld Index, um eines zu finden.</translation>
    </message>
    <message>
        <source>The help library has no panel %1. Choose a topic from the index.</source>
        <translation>Die Hilfebibliothek hat keine Seite %1. Wählen Sie ein Thema aus dem Index.</translation>
    </message>
</context>
</TS>
