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
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Ersetzen durch:</translation>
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
