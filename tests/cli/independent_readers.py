"""Exports a database of hard cases with plendra-cli and reads the files with two readers
nobody here wrote, python3-icalendar and python3-vobject: no exception, no error recorded on
any component, vobject's validate() passing, and every field equal to the database's.

Usage: independent_readers.py PLENDRA_CLI WORK_FOLDER"""

import calendar
import datetime
import os
import subprocess
import sys

import icalendar
import vobject

ZONE = "Europe/Moscow"

# Calendar entries: date, category, place, text, start, end, repeat, signal time, signal.
ENTRIES = [
    ("05", "03", "2026", "Работа, проекты; срочно", "Офис; 3 этаж, к. 5",
     "Совещание \\ итоги, «планы»; всё", "09", "00", "10", "30", "n", "8", "45", "1"),
    # 29 February of a leap year, yearly, equal start and end, a signal switched off.
    ("29", "2", "2028", "", "", "День рождения: Пётр", "12", "00", "12", "00", "y", "12", "00",
     "0"),
    # The 31st, monthly, no times, a signal on at 6:00.
    ("31", "1", "2026", "Платежи", "", "Оплата 31-го", "", "", "", "", "m", "6", "0", "1"),
    # Days that do not exist: only a start time, and none.
    ("29", "2", "2027", "", "Дача", "Несуществующее 29-е", "14", "30", "", "", "d", "", "",
     "0"),
    ("31", "4", "2026", "", "", "Тридцать первое апреля", "", "", "", "", "w", "", "", "0"),
]
# Tasks: priority, comment, due date, done.
TASKS = [
    ("1.Высокий", "Купить молоко, хлеб; сыр", "05", "3", "2026", "0"),
    ("2.Средний", "Отчёт \\ итоги", "31", "4", "2026", "1"),
    ("3.Низкий", "Позвонить", "1", "1", "2030", "0"),
]
# Contacts: surname, first name, patronymic, telephone, mobile, fax, address, work address,
# e-mail, web address, note, organisation, position, ICQ, AIM, AOL, Yahoo, index, birth date,
# additional 1 and 2, group.
CONTACTS = [
    ("Иванов", "Пётр", "Сергеевич", "+7 (495) 123-45-67", "8-916-000-00-00", "123-45-68",
     "Москва, ул. Ленина; д. 1", "Тверская 7", "ivanov@example.ru", "www.example.ru/путь",
     "Заметка с \\ чертой, запятой; и точкой с запятой", "ООО «Ромашка»", "Инженер",
     "123456", "aim", "aol", "yahoo", "101000", "05.03.1980", "доп 1", "доп 2",
     "Работа, друзья"),
    ("Smith", "Ann", "", "", "", "", "", "", "", "https://secure.example.org/", "", "", "", "",
     "", "", "", "", "", "", "", ""),
]
PRIORITIES = {"1.Высокий": 1, "2.Средний": 5, "3.Низкий": 9}
FREQUENCIES = {"d": "DAILY", "w": "WEEKLY", "m": "MONTHLY", "y": "YEARLY"}


def database_text():
    lines = ["h"] * 63
    lines += ["<groups>", "Работа, друзья", "</groups>", "<categories>", "</categories>",
              "<places>", "</places>"]
    number = 100
    for entry in ENTRIES:
        number += 1
        day, month, year = entry[0:3]
        lines += ["<calendar>", str(number), *entry, day, month, year, "</calendar>"]
    for task in TASKS:
        number += 1
        lines += ["<todo>", str(number), *task, "</todo>"]
    for contact in CONTACTS:
        number += 1
        lines += ["<contact>", str(number), "3", *contact, "</contact>"]
    return ("\r\n".join(lines) + "\r\n").encode("cp1251")


def existing(day, month, year):
    day, month, year = int(day), int(month), int(year)
    return datetime.date(year, month, min(day, calendar.monthrange(year, month)[1]))


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def check_icalendar(data):
    parsed = icalendar.Calendar.from_ical(data)
    for component in parsed.walk():
        check(not component.errors, f"{component.name}: {component.errors}")
    events = parsed.walk("VEVENT")
    todos = parsed.walk("VTODO")
    check(len(events) == len(ENTRIES) and len(todos) == len(TASKS), "record count")
    check(parsed.walk("VTIMEZONE")[0]["TZID"] == ZONE, "VTIMEZONE")
    for event, entry in zip(events, ENTRIES):
        (day, month, year, category, place, text, sh, sm, eh, em, repeat, sigh, sigm,
         signal) = entry
        check(str(event["SUMMARY"]) == text, f"SUMMARY {event['SUMMARY']!r}")
        check(str(event.get("LOCATION", "")) == place, f"LOCATION of {text}")
        # This reader unescapes CATEGORIES before it splits them at commas, so it takes a
        # category with a comma for several: their join is the category. vobject, below, reads
        # the escaped comma as one category.
        categories = event.get("CATEGORIES")
        joined = ",".join(str(c) for c in categories.cats) if categories else ""
        check(joined == category, f"CATEGORIES of {text}: {joined!r}")
        start = event.decoded("DTSTART")
        date = existing(day, month, year)
        if sh and sm:
            check(start.replace(tzinfo=None) ==
                  datetime.datetime(date.year, date.month, date.day, int(sh), int(sm)),
                  f"DTSTART of {text}: {start}")
            check(str(start.tzinfo) == ZONE or getattr(start.tzinfo, "zone", "") == ZONE or
                  event["DTSTART"].params.get("TZID") == ZONE, f"zone of {text}")
        else:
            check(start == date, f"DTSTART of {text}: {start}")
        later = sh and sm and eh and em and (int(eh), int(em)) > (int(sh), int(sm))
        check(("DTEND" in event) == bool(later), f"DTEND of {text}")
        if later:
            check(event.decoded("DTEND").replace(tzinfo=None).time() ==
                  datetime.time(int(eh), int(em)), f"DTEND of {text}")
        rule = event.get("RRULE")
        check((rule["FREQ"][0] if rule else None) == FREQUENCIES.get(repeat),
              f"RRULE of {text}")
        alarms = event.walk("VALARM")
        check(len(alarms) == (1 if signal == "1" and sigh else 0), f"VALARM of {text}")
        if alarms:
            base = datetime.timedelta(hours=int(sh or 0), minutes=int(sm or 0))
            check(alarms[0].decoded("TRIGGER") ==
                  datetime.timedelta(hours=int(sigh), minutes=int(sigm)) - base,
                  f"TRIGGER of {text}")
    for todo, task in zip(todos, TASKS):
        priority, comment, day, month, year, done = task
        check(str(todo["SUMMARY"]) == comment, f"SUMMARY {todo['SUMMARY']!r}")
        check(todo.decoded("DUE") == existing(day, month, year), f"DUE of {comment}")
        check(int(todo["PRIORITY"]) == PRIORITIES[priority], f"PRIORITY of {comment}")
        check(str(todo["STATUS"]) == ("COMPLETED" if done == "1" else "NEEDS-ACTION"),
              f"STATUS of {comment}")
    # vobject reads the same file and finds it valid.
    parsed = vobject.readOne(data.decode("utf-8"), validate=True)
    parsed.validate(raiseException=True)
    texts = [event.summary.value for event in parsed.vevent_list]
    check(texts == [entry[5] for entry in ENTRIES], f"vobject SUMMARY {texts}")
    categories = [getattr(event, "categories", None) for event in parsed.vevent_list]
    check([c.value if c else [] for c in categories] ==
          [[entry[3]] if entry[3] else [] for entry in ENTRIES], f"vobject CATEGORIES")


def check_vcard(data):
    cards = list(vobject.readComponents(data.decode("utf-8"), validate=True))
    check(len(cards) == len(CONTACTS), "card count")
    for card, contact in zip(cards, CONTACTS):
        card.validate(raiseException=True)
        surname, first, patronymic = contact[0:3]
        check((card.n.value.family, card.n.value.given, card.n.value.additional) ==
              (surname, first, patronymic), f"N of {surname}")
        check(card.fn.value == " ".join(p for p in (surname, first, patronymic) if p),
              f"FN of {surname}")
        phones = {tuple(t.upper() for t in tel.params.get("TYPE", [])): tel.value
                  for tel in getattr(card, "tel_list", [])}
        check(phones == {k: v for k, v in ((("VOICE",), contact[3]), (("CELL",), contact[4]),
                                           (("FAX",), contact[5])) if v},
              f"TEL of {surname}: {phones}")
        web = contact[9]
        url = web if "://" in web else "http://" + web
        check(getattr(card, "url", None) is None if not web else card.url.value == url,
              f"URL of {surname}")
        expected = {"email": contact[8], "note": contact[10], "title": contact[12]}
        for name, value in expected.items():
            found = getattr(card, name, None)
            check((found.value if found else "") == value, f"{name} of {surname}")
        org = getattr(card, "org", None)
        check((org.value if org else []) == ([contact[11]] if contact[11] else []),
              f"ORG of {surname}")
        if contact[18]:
            d, m, y = contact[18].split(".")
            check(card.bday.value == f"{y}-{m}-{d}", f"BDAY of {surname}")
        if contact[6]:
            home = [a for a in card.adr_list if "HOME" in a.params.get("TYPE", [])][0]
            check((home.value.street, home.value.code) == (contact[6], contact[17]),
                  f"ADR of {surname}")
        groups = getattr(card, "categories", None)
        check((groups.value if groups else []) == ([contact[21]] if contact[21] else []),
              f"CATEGORIES of {surname}: {groups and groups.value}")


def main():
    cli, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    plain = os.path.join(work, "hard_cases.txt")
    database = os.path.join(work, "hard_cases.tdb")
    with open(plain, "wb") as out:
        out.write(database_text())
    environment = dict(os.environ, TZ=ZONE)
    subprocess.run([cli, "encode", plain, "-o", database], check=True, env=environment)
    ics = subprocess.run([cli, "export-ics", database], check=True, capture_output=True,
                         env=environment)
    # Three stored dates do not exist; the export says how many it moved.
    check("месяца: 3.".encode() in ics.stderr, f"export-ics message: {ics.stderr.decode()}")
    check_icalendar(ics.stdout)
    vcf = subprocess.run([cli, "export-vcf", database], check=True, capture_output=True,
                         env=environment)
    check_vcard(vcf.stdout)
    print("both readers read every record as the database holds it")


if __name__ == "__main__":
    main()
