# The seven data files of a small world, each value written at its offset in
# the file's layout; the tests look for these values in what the programs
# show.
. debian/tests/bytes.sh

make_world() {
  zeros users.dat 36002
  put_text users.dat $((10502 + 36 * 3)) "Aldric"   # player, slot 3
  put_text users.dat $((19502 + 36 * 3)) "Wolfbane" # player_handle, slot 3
  put users.dat $((6002 + 2 * 3)) 2 40              # player_att, slot 3
  put users.dat 33502 4 10000                       # player_exp, slot 0

  zeros monsters.dat 5100
  put_text monsters.dat $((300 * 2 + 20 * 4)) "Cave Troll" # name, level 2, number 4
  put monsters.dat $((3000 + 30 * 2 + 2 * 4)) 2 120       # hp
  put monsters.dat $((4200 + 60 * 2 + 4 * 4)) 4 70000     # gold

  zeros weapons.dat 720
  put_text weapons.dat $((30 * 19)) "Longbow" # name, weapon 19
  put weapons.dat $((600 + 2 * 19)) 2 25      # str
  put weapons.dat $((640 + 4 * 19)) 4 3000    # price

  zeros armour.dat 720
  put_text armour.dat 0 "Chain Mail" # name, armour 0
  put armour.dat 600 2 12            # def
  put armour.dat 640 4 500           # price

  zeros clas.dat 155
  put_text clas.dat $((15 * 4)) "Mage" # name, class 4
  put clas.dat $((75 + 2 * 4)) 2 7     # startatt, at an odd offset
  put clas.dat $((145 + 2 * 4)) 2 3    # mpup, the last value of the file

  zeros converse.dat 840
  put_text converse.dat 0 "Well met, stranger" # text, line 0
  put converse.dat 800 2 3                     # pl: slot 3 says it

  zeros config.dat 98
  put config.dat 0 2 20          # ftsday
  put_text config.dat 8 "Grim"   # sysname
  put_text config.dat 38 "Dusk"  # bbsname
  put config.dat 96 2 1          # pcboard
}
